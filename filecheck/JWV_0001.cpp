#include "filecheck/JWV_0001.h"

#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "filecheck/detail/Library.h"
#include "filecheck/frm__Main.h"
#include "toolbox/core/Collection.h"
#include "toolbox/core/Conversions.h"
#include "toolbox/core/Cp1252.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/FileOps.h"
#include "toolbox/core/Hooks.h"
#include "toolbox/core/Utl.h"
#include "toolbox/core/Variant.h"
#include "toolbox/core/clsUtil_IniFile.h"
#include "toolbox/core/clsUtil__Appl.h"
#include "toolbox/core/clsUtil__File.h"
#include "toolbox/core/clsUtil__Hex.h"
#include "toolbox/core/clsUtil__Sound.h"

namespace Chk15_01 {

namespace {

namespace hooks = Toolbox37::hooks;
namespace cp1252 = Toolbox37::cp1252;

// What a name that is no regular file stands for, in words.
std::string kindOfFile(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "of another kind";
}

constexpr const char* kSection = "AboutFile";
constexpr const char* kChecksumKey = "Checksum";
constexpr const char* kFormatTag = "JWV_0001";

// The keys of "[AboutFile]" by cvaa_InfoID.
constexpr std::array<const char*, 8> kKeys{"Format",     "Checksum", "Description",       "ReleaseDate",
                                           "ApprovedBy", "Comments", "CompatibleAppName", "CompatibleAppVersions"};

bool isInfoId(int32_t id) { return id >= cvaa_Format_ && id <= cvaa_CompatibleAppVersions_; }

std::string valueText(const Toolbox37::Variant& v) { return v.IsString() ? v.Get<std::string>() : v.ToString(); }

std::string templateText() {
  std::string text = std::string("[") + kSection + "]";
  for (size_t id = 0; id < kKeys.size(); ++id)
    text += std::string("\r\n") + kKeys[id] + "= " + (id == 0 ? kFormatTag : "");
  return text;
}

// Gives the owner write permission back to a read-only file.
void removeReadOnly(const std::string& file, const std::string& source) {
  const std::string native = Toolbox37::detail::NativePath(file);
  struct stat st {};
  if (::stat(native.c_str(), &st) != 0 || ::chmod(native.c_str(), st.st_mode | S_IWUSR) != 0)
    Toolbox37::detail::RaiseFileError(errno, file, source);
}

Toolbox37::clsUtil__Sound& snd() { return *detail::libraryUtl().Snd(); }

}  // namespace

JWV_0001::JWV_0001() : window_(std::make_unique<frm__Main>()) { detail::initializeLibraryUtl(); }

JWV_0001::~JWV_0001() = default;

Toolbox37::clsUtil_IniFile& JWV_0001::iniFile() {
  if (!ini_) {
    ini_ = std::make_unique<Toolbox37::clsUtil_IniFile>();
    // Without the value cache: the values hashed are always the ones in the content, also where the file spells
    // the section name in another case than the members write it with.
    ini_->CacheEnabled(false);
  }
  return *ini_;
}

void JWV_0001::CurShow_(const std::string& FileSpec_I, const std::string& CallerAppExeName_I,
                        const std::string& CallerAppPath_I, const std::string& CallerAppVersion_I) {
  window_->Show_(FileSpec_I, CallerAppExeName_I, detail::libraryUtl().File()->UNC2Drive(CallerAppPath_I),
                 CallerAppVersion_I);
}

namespace {

// The hash of one text without the counter: the sum of each character's code times its position (from 1); the
// checksum's hash of a text is this times the counter k. Unsigned 64-bit arithmetic wraps, which keeps the low 16
// bits the sum is kept in.
uint64_t PlainHash(std::string_view text) {
  uint64_t hash = 0;
  for (size_t i = 0; i < text.size(); ++i) hash += uint64_t{static_cast<uint8_t>(text[i])} * (i + 1);
  return hash;
}

// What a visit of one section body adds to the checksum (see ChecksumContent::SumOf).
struct BodySum {
  size_t count = 0;      // texts hashed
  std::string first;     // the first and the last of them
  std::string last;
  uint64_t plain = 0;    // the sum of their plain hashes
  uint64_t raised = 0;   // the sum of each plain hash times the counter's rises before it within the body
  uint64_t raises = 0;   // the counter's rises within the body
};

// The content as the INI file object reads it, taken from its lines in one pass: the sections it lists, the
// header line each of their names finds, and the keys with the values its lookups give.
class ChecksumContent {
 public:
  struct Entry {
    std::string key, value;
  };

  explicit ChecksumContent(std::vector<std::string> lines) : lines_(std::move(lines)) {
    trimmed_.reserve(lines_.size());
    for (const std::string& line : lines_) trimmed_.push_back(Toolbox37::detail::TrimSpaces(line));
    ListSections();
    FindHeaders();
  }

  // The section names in the order the INI file object lists them.
  const std::vector<std::string>& Sections() const { return sections_; }

  // What hashing the body of a listed section adds, worked out once per body (and per kind of section: the
  // "Checksum" of "[AboutFile]" is left out), however many listed sections find the same header line.
  const BodySum& Sum(size_t section, bool about) {
    const size_t header = headerOf_[section];
    auto [it, added] = sums_.try_emplace(header * 2 + (about ? 1 : 0));
    if (added) it->second = SumOf(ReadBody(header), about);
    return it->second;
  }

 private:
  static bool isHeaderText(const std::string& trimmed) { return !trimmed.empty() && trimmed[0] == '['; }

  // A header for listing: "[" first when trimmed, the first "]" at the third character or later.
  void ListSections() {
    for (const std::string& t : trimmed_) {
      if (!isHeaderText(t)) continue;
      const size_t close = t.find(']');
      if (close == std::string::npos || close < 2) continue;
      sections_.push_back(t.substr(1, close - 1));
    }
  }

  // For every listed name S the first line that holds "[" S "]" anywhere, case ignored (the listed header itself
  // holds it). Each line is folded once; every "]" is tried with the "[" positions since the "]" before it, their
  // texts compared by a polynomial hash of the folded line (a match is confirmed by comparing the texts), so the
  // search is linear in the size of the lines.
  void FindHeaders() {
    constexpr uint64_t kBase = 0x100000001B3ull;
    std::vector<std::string> folded;  // the distinct folded names
    std::unordered_map<std::string, size_t> nameIds;
    std::vector<size_t> idOfSection;
    for (const std::string& name : sections_) {
      auto [it, added] = nameIds.try_emplace(cp1252::Upper(name), folded.size());
      if (added) folded.push_back(it->first);
      idOfSection.push_back(it->second);
    }
    const auto hashOf = [](std::string_view text) {
      uint64_t h = 0;
      for (unsigned char c : text) h = h * kBase + c;
      return h;
    };
    // (length, hash) -> the names not found yet.
    std::unordered_map<uint64_t, std::vector<size_t>> waiting;
    const auto slot = [](size_t length, uint64_t hash) { return hash ^ (uint64_t{length} * 0x9E3779B97F4A7C15ull); };
    for (size_t id = 0; id < folded.size(); ++id) waiting[slot(folded[id].size(), hashOf(folded[id]))].push_back(id);
    std::vector<size_t> firstLine(folded.size(), 0);
    size_t open = folded.size();

    std::vector<uint64_t> prefix, power{1};
    std::vector<size_t> brackets;
    for (size_t i = 0; i < lines_.size() && open > 0; ++i) {
      const std::string line = cp1252::Upper(lines_[i]);
      prefix.assign(1, 0);
      for (unsigned char c : line) prefix.push_back(prefix.back() * kBase + c);
      while (power.size() <= line.size()) power.push_back(power.back() * kBase);
      brackets.clear();
      for (size_t p = 0; p < line.size() && open > 0; ++p) {
        if (line[p] == '[') {
          brackets.push_back(p);
          continue;
        }
        if (line[p] != ']') continue;
        for (size_t q : brackets) {
          const size_t begin = q + 1, length = p - begin;
          const uint64_t hash = prefix[p] - prefix[begin] * power[length];
          auto found = waiting.find(slot(length, hash));
          if (found == waiting.end()) continue;
          auto& ids = found->second;
          for (auto id = ids.begin(); id != ids.end(); ++id) {
            if (line.compare(begin, length, folded[*id]) != 0) continue;
            firstLine[*id] = i;
            --open;
            ids.erase(id);
            break;
          }
          if (ids.empty()) waiting.erase(found);
        }
        brackets.clear();
      }
    }
    for (size_t id : idOfSection) headerOf_.push_back(firstLine[id]);
  }

  // The body after a header line: up to the next line whose trimmed text begins with "[", or the end.
  std::vector<Entry> ReadBody(size_t header) const {
    std::vector<Entry> entries;
    std::unordered_map<std::string, size_t> firstOfKey;  // folded key -> its first entry
    for (size_t i = header + 1; i < trimmed_.size() && !isHeaderText(trimmed_[i]); ++i) {
      const std::string& t = trimmed_[i];
      if (!t.empty() && (t[0] == '\'' || t[0] == ';')) continue;
      const size_t eq = t.find('=');
      if (eq == std::string::npos) continue;
      std::string key = Toolbox37::detail::TrimSpaces(std::string_view(t).substr(0, eq));
      auto [first, added] = firstOfKey.try_emplace(cp1252::Upper(key), entries.size());
      std::string value = added ? Toolbox37::detail::TrimSpaces(std::string_view(t).substr(eq + 1))
                                : entries[first->second].value;
      entries.push_back({std::move(key), std::move(value)});
    }
    return entries;
  }

  // The texts a visit of the body hashes (each counted key followed directly by its value), in order: k rises
  // before a text that differs (case ignored) from the one before it, so within the body the rises are known in
  // advance and a visit adds k1 * plain + raised, k1 being the counter at its first text.
  static BodySum SumOf(const std::vector<Entry>& entries, bool about) {
    BodySum sum;
    std::string previous;
    for (const Entry& entry : entries) {
      if (about && cp1252::EqualsIgnoreCase(entry.key, kChecksumKey)) continue;
      std::string text = entry.key + entry.value;
      if (sum.count > 0 && !cp1252::EqualsIgnoreCase(text, previous)) ++sum.raises;
      const uint64_t plain = PlainHash(text);
      sum.plain += plain;
      sum.raised += sum.raises * plain;
      if (sum.count++ == 0) sum.first = text;
      previous = std::move(text);
    }
    sum.last = std::move(previous);
    return sum;
  }

  std::vector<std::string> lines_, trimmed_, sections_;
  std::vector<size_t> headerOf_;  // per listed section: the line its name finds
  std::unordered_map<size_t, BodySum> sums_;  // by header line and kind of section
};

}  // namespace

// For every listed section S: k rises when S differs (case ignored) from the text hashed before it, S's hash counts
// with the first counted key of its body, then each counted key with its value; the sum kept in 16 bits. A body is
// summed once (ChecksumContent::Sum), so the work is linear in the file's size also when many sections of one name
// find the same header line.
uint32_t JWV_0001::ComputeChecksum() {
  ChecksumContent content(Toolbox37::detail::IniFileLines(iniFile()));
  uint64_t sum = 0, k = 0;
  std::string_view remembered;  // the text hashed last
  const std::vector<std::string>& sections = content.Sections();
  for (size_t s = 0; s < sections.size(); ++s) {
    const std::string& name = sections[s];
    if (!cp1252::EqualsIgnoreCase(name, remembered)) {
      ++k;
      remembered = name;
    }
    const BodySum& body = content.Sum(s, cp1252::EqualsIgnoreCase(name, kSection));
    if (body.count == 0) continue;
    const uint64_t nameK = k;
    if (!cp1252::EqualsIgnoreCase(body.first, remembered)) ++k;
    sum += nameK * PlainHash(name) + k * body.plain + body.raised;
    k += body.raises;
    remembered = body.last;
  }
  hashCounter_ = k;
  hashText_ = std::string(remembered);
  return static_cast<uint32_t>(sum & 0xFFFF);
}

std::string JWV_0001::checksumText() {
  return detail::libraryUtl().Hex()->HEX32DEC_Dec2Hex(static_cast<int32_t>(ComputeChecksum()), 4);
}

bool JWV_0001::ChecksumValidCur_() {
  const std::string computed = checksumText();
  return cp1252::EqualsIgnoreCase(computed, valueText(iniFile().GetValue(kSection, kChecksumKey)));
}

bool JWV_0001::LoadDataFile(const std::string& file, bool showMessages) {
  // A file that is not read: nothing of the file loaded before may stand for it, the reason goes to the last error
  // (and to a box when messages are wanted).
  const auto refuseUnread = [&](const std::string& reason) {
    ini_.reset();
    iniFile().File(file);
    lastError_ = reason;
    if (showMessages) {
      snd().Play(Toolbox37::cmia_Error_);
      detail::box(lastError_, hooks::mbOKOnly | hooks::mbExclamation, "File error");
    }
    return false;
  };
  // What the name stands for, told without opening it (opening a FIFO would wait for a writer): a folder, a FIFO
  // or a device is named as what it is, not as missing.
  struct stat st {};
  const bool named = ::stat(Toolbox37::detail::NativePath(file).c_str(), &st) == 0;
  if (named && !S_ISREG(st.st_mode)) {
    return refuseUnread("Data file is not a regular file (" + kindOfFile(st.st_mode) + "):\r\n" + file);
  }
  if (detail::libraryUtl().File()->FileExists(file)) {
    auto& ini = iniFile();
    ini.File(file);
    ini.ClearError();
    // A data file is some tens of kilobytes; a much larger file is refused before it is read (held as lines it
    // would take about twelve times its size).
    if (named && st.st_size > kMaxDataFileBytes) {
      return refuseUnread("Data file too large (" + std::to_string(st.st_size) + " bytes, at most " +
                          std::to_string(kMaxDataFileBytes) + "):\r\n" + file);
    }
    // A failure is reported by the file object under its error behaviour (which may end the operation); nothing
    // of the file loaded before may then stand for this one: the content is emptied.
    const auto forgetContent = [&] {
      ini_.reset();
      iniFile().File(file);
    };
    try {
      ini.Load();
    } catch (...) {
      forgetContent();
      throw;
    }
    if (ini.LastError().ToLong() == 0) return true;
    forgetContent();
    return false;
  }
  if (showMessages) {
    snd().Play(Toolbox37::cmia_Error_);
    detail::box("File NOT found: \r\n" + file, hooks::mbOKOnly | hooks::mbExclamation, "File error");
  }
  return false;
}

bool JWV_0001::CheckAboutFileSection(bool showMessages) {
  auto& ini = iniFile();
  ini.ClearError();
  ini.ErrorBehavior(Toolbox37::INI_NoUserNotificationButContinue_);
  struct BehaviourBack {
    Toolbox37::clsUtil_IniFile& ini;
    ~BehaviourBack() { ini.ErrorBehavior(Toolbox37::INI_UserNotificationWithChoice_); }
  } back{ini};
  auto failed = [&] { return ini.LastError().ToLong() != 0; };
  auto refuse = [&](const std::string& text, int32_t icon, const std::string& title) {
    if (showMessages) {
      snd().Play(Toolbox37::cmia_Error_);
      detail::box(text, hooks::mbOKOnly | icon, title);
    }
    return false;
  };

  const std::string format = valueText(ini.GetValue(kSection, kKeys[cvaa_Format_]));
  if (failed())
    return refuse("The selected file is invalid, \"Format\" Key is missing!!", hooks::mbCritical, "Invalid Data File");
  if (!cp1252::EqualsIgnoreCase(format, kFormatTag))
    return refuse(std::string("File Format NOT supported.\r\nSupported format is: ") + kFormatTag, hooks::mbCritical,
                  "File Format");
  for (int32_t id = cvaa_Description_; id <= cvaa_CompatibleAppVersions_; ++id) ini.GetValue(kSection, kKeys[id]);
  if (failed())
    return refuse("Data File error, [AboutFile] section is invalid!!", hooks::mbExclamation, "Invalid Data File");
  return true;
}

bool JWV_0001::OfferWriteAccess() {
  const std::string file = iniFile().File();
  if (!Toolbox37::detail::IsReadOnlyFile(file)) return true;
  snd().Bip(1);
  const int32_t answer = detail::box("The selected file is Read-Only:\r\n" + file + "\r\nRemove write protection??",
                                     hooks::mbYesNo | hooks::mbInformation, "Read-Only file");
  if (answer != hooks::mrYes) return false;
  removeReadOnly(file, "MakeValid\xA4_");
  return true;
}

bool JWV_0001::IsValidCur_(Toolbox37::AppObject* AppObj_I, const std::string& FileSpec_I, bool ViewErrorMessages_I) {
  if (FileSpec_I.empty()) detail::raiseUsage("Missing Data File.\r\nsw-err 305526.144659");
  if (!LoadDataFile(FileSpec_I, ViewErrorMessages_I)) return false;

  std::string message, title;
  if (!CheckAboutFileSection(false)) {
    message = "Invalid File Format in Data File";
    title = "Invalid file format";
  } else if (!ChecksumValidCur_()) {
    message = "Invalid checksum in Data File:";
    title = "Invalid checksum";
  } else {
    if (!AppObj_I) Toolbox37::RaisePlatform(Toolbox37::errObjectNotSet, detail::libraryTitle());
    auto& ini = iniFile();
    if (!cp1252::EqualsIgnoreCase(valueText(ini.GetValue(kSection, kKeys[cvaa_CompatibleAppName_])),
                                  AppObj_I->EXEName() + ".exe")) {
      message = "Compatible Application Name invalid in file:";
      title = "Compatible Application Name";
    } else if (cp1252::FindIgnoreCase(valueText(ini.GetValue(kSection, kKeys[cvaa_CompatibleAppVersions_])),
                                      detail::libraryUtl().Appl()->AppVersion(AppObj_I)) == std::string::npos) {
      message = "Compatible Application Version invalid in file:";
      title = "Compatible Application Version";
    }
  }
  if (message.empty()) return true;
  lastError_ = message + "\r\n" + FileSpec_I;
  if (ViewErrorMessages_I) {
    snd().Bip(1);
    detail::box(lastError_, hooks::mbOKOnly | hooks::mbExclamation, title);
  }
  return false;
}

// The stamp goes into the body of the line a lookup of "[AboutFile]" finds; when that line is not the header of a
// section listed as "AboutFile" (a header "[[AboutFile]", a comment naming the section inside another one), the
// stamp lands where the checksum counts it and would not check. Nor would a stamp whose saved file is larger than a
// data file may be: the four digits and a CR LF after every line (also where the file had LF ends, or no end after
// its last line) can take a file near the bound past it, and the file would no longer load. The stamp is tried on
// the content first and taken back.
bool JWV_0001::StampWouldCheck() {
  auto& ini = iniFile();
  const std::vector<std::string> lines = Toolbox37::detail::IniFileLines(ini);
  const std::string stamp = checksumText();
  ini.PutValue(kSection, kChecksumKey, Toolbox37::Variant(stamp));
  const bool checks = checksumText() == stamp;
  int64_t savedBytes = 0;  // as the file object saves them: every line followed by CR LF
  for (const std::string& line : Toolbox37::detail::IniFileLines(ini))
    savedBytes += static_cast<int64_t>(line.size()) + 2;
  Toolbox37::detail::SetIniFileLines(ini, lines);
  if (checks && savedBytes <= kMaxDataFileBytes) return true;
  const std::string header = std::string("[") + kSection + "]";
  std::string why;
  if (!checks) {
    size_t at = 0;
    while (at < lines.size() && cp1252::FindIgnoreCase(lines[at], header) == std::string::npos) ++at;
    why = (at < lines.size() ? "Line " + std::to_string(at + 1) + " (" + lines[at] + ")" : "A line") +
          " is taken for the " + header + " header, so the stamp would land where the checksum counts it.";
  } else {
    why = "Stamped, the data file would be too large to load (" + std::to_string(savedBytes) + " bytes, at most " +
          std::to_string(kMaxDataFileBytes) + ").";
  }
  snd().Play(Toolbox37::cmia_Error_);
  detail::box("Checksum NOT stamped, the file is unchanged:\r\n" + ini.File() + "\r\n" + why,
              hooks::mbOKOnly | hooks::mbCritical, "Invalid Data File");
  return false;
}

bool JWV_0001::MakeValidCur_() {
  if (!CheckAboutFileSection(true)) return false;
  if (!StampWouldCheck()) return false;
  auto& ini = iniFile();
  if (!OfferWriteAccess()) {
    snd().Play(Toolbox37::cmia_Attention_);
    detail::box("Changes will NOT be saved to the current file:\r\n" + ini.File(),
                hooks::mbOKOnly | hooks::mbExclamation, "Read-Only file");
    return false;
  }
  ini.PutValue(kSection, kChecksumKey, Toolbox37::Variant(checksumText()));
  ini.ClearError();
  ini.Save();
  // A save the file object reported as failed (and the user let pass) stamped nothing.
  return ini.LastError().ToLong() == 0;
}

bool JWV_0001::File_(const std::string& FileSpec_I) {
  if (!LoadDataFile(FileSpec_I, true)) return false;
  if (!CheckAboutFileSection(true)) return false;
  OfferWriteAccess();
  return true;
}

void JWV_0001::CreateTemplateFile_(const std::string& FileSpec_I) {
  if (detail::libraryUtl().File()->FileExists(FileSpec_I) && Toolbox37::detail::IsReadOnlyFile(FileSpec_I))
    removeReadOnly(FileSpec_I, "CreateTemplateFile_");
  Toolbox37::detail::SaveFileSafely(FileSpec_I, templateText(), "CreateTemplateFile_");
}

std::string JWV_0001::GetValidationData_(cvaa_InfoID ValueID_I) {
  if (!isInfoId(ValueID_I)) detail::raiseUsage("sw-err 30331.135727");
  return valueText(iniFile().GetValue(kSection, kKeys[ValueID_I]));
}

void JWV_0001::SetValidationData_(cvaa_InfoID ValueID_I, const std::string& ParamData_I) {
  if (ValueID_I == cvaa_Checksum_) detail::raiseUsage("Read ONLY parameter!!\r\nsw-err 30401.073154");
  if (!isInfoId(ValueID_I)) detail::raiseUsage("sw-err 30401.072816");
  iniFile().PutValue(kSection, kKeys[ValueID_I], Toolbox37::Variant(ParamData_I));
}

}  // namespace Chk15_01
