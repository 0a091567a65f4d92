#pragma once
// An output that replaces a user's file only when it is finished: the bytes
// go to a new file beside the target, made without a name where the file
// system can (so that nothing is left of it when the process is killed or
// the power fails), else created exclusively under a temporary name; either
// way with the old file's permissions, owner and group where the user may
// give them. commit() syncs it, gives it its temporary name (if it has
// none yet), closes it with the close checked, renames it over the target
// and syncs the folder. Until then the old file is untouched; a destroyed,
// uncommitted replacement removes its temporary file, and so does the
// interrupt handler (interrupt_cleanup.h). A target that is a symbolic link
// stays one: the file it names is replaced, unless the link, or one on the
// way to it, may have been planted by another user (FileSystem::walk). The
// folder the walk ends in is held from the checks to the rename, so nothing
// swapped on the way meanwhile is used. A hard link to the old
// file keeps the old bytes, as with every replacement by rename.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/file_system.h"

namespace kwartel {

// The steps of putting the new file in place, for messages.
enum class CommitStep { none, write, sync, link, close, rename, folderSync };
// "write", "sync", "link", "close", "rename", "folder sync" ("" for none).
const char* commitStepName(CommitStep step);

// The line for standard error when the new file is in place but its
// folder's sync after the rename failed.
std::string folderSyncWarning(const std::string& file, const IoStatus& status);

class ReplacementFile {
 public:
  // Refuses, with a run-time error naming the file or the folder and the
  // reason (5, access denied), a target that no output can replace: a
  // folder, pipe, device or socket (itself or where its links lead), a file
  // the user may not write, or one in a folder the user may not write; and
  // a link that is not followed (5, or 3 for too many in a row). A target
  // that does not exist passes.
  static void checkTarget(FileSystem& files, const std::string& target);
  // checkTarget, then creates the new file beside the file the target
  // names (beside the file a link leads to); nullptr with `status` set when
  // it cannot be made. Where no file is replaced, the new one is asked for
  // `newFileBits`, which the umask limits.
  static std::unique_ptr<ReplacementFile> create(FileSystem& files, const std::string& target, IoStatus& status,
                                                 unsigned newFileBits = defaultNewFileBits);
  // The output written straight to `stream` (standard output) as it comes:
  // there is no old file to replace, so committing only ends the writing,
  // and a failed run leaves what was written so far. `name` names it in
  // messages.
  static std::unique_ptr<ReplacementFile> onStream(std::unique_ptr<File> stream, const std::string& name);
  ~ReplacementFile();
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  IoStatus write(const void* bytes, std::size_t n);
  IoStatus seek(std::uint64_t position);

  struct CommitResult {
    IoStatus status;                     // the failure, if any
    CommitStep step = CommitStep::none;  // the step that failed
    // The new file stands in the target's place. The rename is the commit
    // point: when only the folder's sync after it failed, it is done.
    bool committed() const { return status.ok() || step == CommitStep::folderSync; }
  };
  CommitResult commit();
  // Removes the temporary file now; the target stays as it was.
  void discard();

  // The file that is replaced: the target, or the file its links lead to.
  const std::string& target() const { return target_; }
  // The temporary file's name; "" while it has none.
  const std::string& temporaryPath() const { return temporary_; }

 private:
  // `target` walked, once checkTarget's checks hold for it; no folder, with
  // `status` the walk's failure, where creating the file will fail.
  static WalkedPath checkedTarget(FileSystem& files, const std::string& target, IoStatus& status);
  IoStatus giveTemporaryName();
  ReplacementFile(WalkedPath walked, std::string temporaryName, std::unique_ptr<File> file);
  std::unique_ptr<Folder> folder_;  // held: every name below is looked up in it
  std::string name_;                // of the file replaced, in folder_
  std::string target_;
  std::string temporaryName_;  // in folder_; "" while it has none
  std::string temporary_;
  std::unique_ptr<File> file_;
  std::uint64_t unsynced_ = 0;  // written since the write-back was last started
  bool done_ = false;
};

// How the run speaks of a replacement that fails.
struct ReplacementWords {
  // What the run-time error says failed: "creating the report".
  const char* creating;
  // The same for the last moment, followed by the failed step in brackets:
  // "closing the report (rename)".
  const char* finishing;
  // When given, a file that cannot be made, or cannot take the old one's
  // place, ends the run as the user's stop does (AbortedRun), not with a
  // run-time error, and standard error says this and the system's reason:
  // the phone directory has always done so.
  const char* abortCreating = nullptr;
  const char* abortReplacing = nullptr;
};

// The two moments every output that replaces a user's file shares. The
// replacement of `target` (named `shown` in messages), or the end of the run.
std::unique_ptr<ReplacementFile> openReplacementFile(FileSystem& files, const std::string& target,
                                                     const std::string& shown, const ReplacementWords& words,
                                                     unsigned newFileBits = defaultNewFileBits);
// The end of a commit: "" when the new file stands in the old one's place,
// the warning for standard error when only the folder's sync after the move
// failed; otherwise the end of the run, the old file as it was.
std::string settleCommit(const ReplacementFile::CommitResult& result, const std::string& shown,
                         const ReplacementWords& words);

}  // namespace kwartel
