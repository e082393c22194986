/*
 * Converts paths between Qt strings and the byte names that the model's file functions open.
 */
#include "app/window/FileNames.h"

#include <QFile>
#include <QFileInfo>

namespace kalivor {

QString FolderOf(const QString& Path) { return QFileInfo(Path).absolutePath(); }

std::string FileSystemName(const QString& Path) { return QFile::encodeName(Path).toStdString(); }

}  // namespace kalivor
