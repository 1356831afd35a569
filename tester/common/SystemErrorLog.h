// The test-system error log "TSysErr.log": the program ships it empty beside its support files; nothing creates it.
#pragma once

#include <string>
#include <vector>

namespace RZ5KTest {

// Writes the whole text to an existing file's end; 0, or the errno of the failure. Only a regular file is written,
// and never through a link that leads out of the file's folder (EXDEV, or ELOOP where the kernel cannot tell: then no
// link is followed); a FIFO, a device or a socket is refused (ENXIO, EINVAL) without waiting.
int AppendToExistingFile(const std::string& path, const std::string& text);

// An entry of the log: a heading line "[yyyy-mm-dd hh:nn:ss <heading>]" after an empty line, then each line as
// "hh:nn:ss= <line>"; lines end in CR LF. Times are Now().
std::string SystemErrorLogHeading(const std::string& heading);
std::string SystemErrorLogLine(const std::string& line);

}  // namespace RZ5KTest
