// Tests may build names as they like (never compiled).
std::string a = Toolbox37::cp1252::FromUtf8(QFile::encodeName(chosen).toStdString());
