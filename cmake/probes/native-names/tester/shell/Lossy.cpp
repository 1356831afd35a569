// The forms the native-name check refuses, one a line (never compiled; NativeNames.TheCheckFindsEachForm), and
// their exact forms, which it lets pass.
std::string a = QFile::encodeName(chosen).toStdString();
std::string b = Toolbox37::cp1252::FromUtf8(readLink("/proc/self/exe"));
std::string c = Toolbox37::cp1252::FromQString(QCoreApplication::applicationDirPath());
std::string d = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation).toStdString();
std::string e = Toolbox37::cp1252::ForMessage(QString::fromStdString(path));
QString f = QString::fromLatin1(text);
std::optional<std::string> g = Toolbox37::detail::FromQtName(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation));
std::optional<std::string> h = Toolbox37::cp1252::FromUtf8Exactly(utf8);
std::string i = Toolbox37::detail::NativeNameForMessage(path);
