#pragma once
#include <cstdint>
#include <string>

#include "platform/core/Result.h"

// The app's files: its data folder and the handful of file operations the
// downloaders, the page loader and the content services need. Paths are plain
// strings. Nothing here throws: a call that can fail returns a Result whose
// error has the kind of the system's failure (NoRoom for a full disk) and the
// system's words for it.
namespace platform {

// Where downloaded episodes and books live: the folder given to
// setDataFolder() (the --data-dir option; empty for none), else the folder the
// app named with setDataFolderName() in $XDG_DATA_HOME, else in
// ~/.local/share. Created on use.
std::string dataFolder();
void setDataFolder(const std::string& folder);
void setDataFolderName(const std::string& name);

bool fileExists(const std::string& path);
bool directoryExists(const std::string& path);

// Creates the folder and any missing parents; true when it exists afterwards.
Status createDirectory(const std::string& path);

Result<std::string> readFile(const std::string& path);

// Writes to a temporary file beside `path` and renames it into place, so a
// crash leaves either the old content or the new one, never half of it.
Status writeFile(const std::string& path, const std::string& content);

// Both are true when nothing is left at `path`, including when nothing was there.
Status deleteFile(const std::string& path);
Status deleteDirectory(const std::string& path);

// Replaces an existing file at `to`; a folder can be renamed onto a path that
// is free or an empty folder.
Status renamePath(const std::string& from, const std::string& to);

Result<std::uintmax_t> fileSize(const std::string& path);

// Joins with exactly one separator; an empty part is skipped, and a second
// part that is absolute is appended all the same (unlike std::filesystem).
std::string pathJoin(const std::string& first, const std::string& second);

}  // namespace platform
