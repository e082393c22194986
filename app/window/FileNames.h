#pragma once

// File names as the window's commands pass them between Qt and the model.

#include <QString>

#include <string>

namespace kalivor {

// The folder in which a dialog starts after Path was chosen: no trailing separator except at the
// root.
QString FolderOf(const QString& Path);
// A path as the file system functions of the model take it.
std::string FileSystemName(const QString& Path);

}  // namespace kalivor
