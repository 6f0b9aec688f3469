#pragma once
// File operations of the program beyond reading and writing: attributes,
// backups, shortcuts, the special folders and the private temp folder.

#include <functional>
#include <string>
#include <string_view>

namespace quenby {

// Calls create with prefix followed by six random letters and digits,
// again with a new name while it fails with EEXIST; returns what create
// returned (-1 with errno set when it failed otherwise), and leaves the name
// used in name.
int CreateUniqueName(std::string& name, const std::function<int(const char*)>& create);

// Creates a new file of a unique name beginning with name (see above),
// open for writing, like mkstemp; but the file gets the mode every file the
// program creates gets: 0666 less the umask (and a folder's default ACL),
// applied by the system as for any program's new file, where mkstemp gives
// 0600. Returns the descriptor, or -1 with errno set.
int CreateUniqueFile(std::string& name);

// "Read-only" is a file without its owner's write bit. On POSIX deleting
// depends on the folder's permissions; the retry still clears the bit so
// that behaviour matches what callers expect of a forced delete.
bool IsReadOnly(const std::string& path);
void SetReadOnlyAttribute(const std::string& path, bool readOnly);  // nothing for a missing file
bool DeleteFileForce(const std::string& path);

// Renames an existing file to its ".~" backup name (rename replaces an old
// backup atomically, so it is never deleted first). Raises EStreamError
// (CannotCreate) naming the file when the rename fails.
void BackupFile(const std::string& path);

// Shortcuts are symbolic links named name.lnk, or the first free of
// name(1).lnk, name(2).lnk...; each name is claimed by the symlink call
// itself, so two callers never take the same one. Returns the link's path;
// raises EStreamError (CannotCreate).
std::string CreateShellLink(const std::string& target, const std::string& name);
// The link's target as an absolute path, empty when it cannot be resolved.
std::string ResolveShellLink(const std::string& link);

enum class TSpecialFolder { AppData, Documents, Desktop, Config, Cache };
// With a trailing separator; empty when the system gives none. AppData is
// $XDG_DATA_HOME, Cache $XDG_CACHE_HOME, Desktop the XDG desktop folder when it exists, else home.
std::string SpecialFolder(TSpecialFolder id);

// A folder only this user can enter, made once per process with mkdtemp
// under $TMPDIR (or /tmp), with trailing separator. Raises EStreamError
// (CannotCreate) when it cannot be made.
std::string TempFolder();

// A new empty file in TempFolder() named prefix, eight hexadecimal digits
// and suffix, readable only by the user; the name is claimed by the
// exclusive create itself (never a link), and a name taken already is
// never reused. Returns its path; raises EStreamError (CannotCreate).
std::string CreatePrivateTempFile(std::string_view prefix, std::string_view suffix);

}  // namespace quenby
