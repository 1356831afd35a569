// The program's picture: a cold-blue panel with a snow crystal, drawn in code. The splash shows it large; it is the
// main window's icon (which the about box shows, with its developer gesture).
#pragma once

#include <QIcon>
#include <QPixmap>

namespace RZ5KTest {

QPixmap ProgramPicture(int size);
QIcon ProgramIcon();

}  // namespace RZ5KTest
