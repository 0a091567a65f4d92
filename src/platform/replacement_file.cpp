#include "platform/replacement_file.h"

#include <cerrno>
#include <cstring>
#include <random>

#include "platform/file_error.h"
#include "platform/interrupt_cleanup.h"
#include "platform/program_end.h"

namespace kwartel {

namespace {

// Names that clash are tried again with other random digits; this many
// clashes in a row mean something else is wrong with the folder.
constexpr int maxAttempts = 100;

std::string temporaryNameFor(const std::string& name, std::mt19937_64& random) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string suffix = ".kwartel-";
  std::uint64_t bits = random();
  for (int i = 0; i < 8; ++i) {
    suffix.push_back(digits[bits & 15]);
    bits >>= 4;
  }
  return name + suffix;
}

// The write-back of the new file is started after each this many bytes, so
// that the disk works while the list is still read and the sync at the
// commit finds little left to do.
constexpr std::uint64_t writeBackStep = 4 << 20;

IoStatus notOpen() { return IoStatus{dos::fileNotOpen, "file not open"}; }

std::mt19937_64 seededRandom() {
  std::random_device seed;
  return std::mt19937_64((static_cast<std::uint64_t>(seed()) << 32) ^ seed());
}

// A temporary file the interrupt handler could not remove is not made.
IoStatus unregistered(interrupt::Registration registration) {
  if (registration == interrupt::Registration::listFull)
    return IoStatus{dos::tooManyOpenFiles, "too many unfinished outputs to remove on an interrupt"};
  return IoStatus{dos::pathNotFound, std::strerror(ENAMETOOLONG)};
}

}  // namespace

const char* commitStepName(CommitStep step) {
  switch (step) {
    case CommitStep::none: return "";
    case CommitStep::write: return "write";
    case CommitStep::sync: return "sync";
    case CommitStep::link: return "link";
    case CommitStep::close: return "close";
    case CommitStep::rename: return "rename";
    case CommitStep::folderSync: return "folder sync";
  }
  return "";
}

std::string folderSyncWarning(const std::string& file, const IoStatus& status) {
  std::string folder = folderOf(file);
  return "kwartel: warning: " + file + " is in place, but syncing its folder failed (" +
         (folder.empty() ? std::string(".") : folder) + ": " + status.reason + ")";
}

WalkedPath ReplacementFile::checkedTarget(FileSystem& files, const std::string& target, IoStatus& status) {
  WalkedPath walked;
  status = files.walk(target, walked);
  if (walked.refused) throw fileError(FileAccess::writing, "replacing the file", target, status);
  // A folder on the way that is missing or closed: creating the file says
  // which.
  if (!status.ok()) return walked;
  IoStatus check = walked.folder->checkReplaceable(walked.name);
  if (!check.ok()) throw fileError(FileAccess::writing, "replacing the file", target, check);
  // The new file is made beside the file: a folder that may not be written
  // would let the run go to the end and then fail.
  check = walked.folder->checkWritable();
  if (!check.ok()) {
    const std::string& folder = walked.folder->path();
    throw fileError(FileAccess::writing, "creating a file in the folder", folder.empty() ? "." : folder, check);
  }
  return walked;
}

void ReplacementFile::checkTarget(FileSystem& files, const std::string& target) {
  IoStatus status;
  checkedTarget(files, target, status);
}

std::unique_ptr<ReplacementFile> ReplacementFile::create(FileSystem& files, const std::string& target, IoStatus& status,
                                                         unsigned newFileBits) {
  // A link stays a link: the file it leads to is the one replaced. The
  // links are read once, here, and the checks hold for what was read; the
  // folder they led to is held, and everything after is done in it.
  WalkedPath walked = checkedTarget(files, target, status);
  if (!walked.folder) return nullptr;
  Folder& folder = *walked.folder;
  auto unnamed = folder.openUnnamed(status, walked.name, newFileBits);
  if (unnamed) return std::unique_ptr<ReplacementFile>(new ReplacementFile(std::move(walked), {}, std::move(unnamed)));
  if (!status.ok()) return nullptr;
  std::mt19937_64 random = seededRandom();
  for (int attempt = 0; attempt < maxAttempts; ++attempt) {
    std::string temporary = temporaryNameFor(walked.name, random);
    // A signal between the file's creation and its registration would leave
    // it behind.
    interrupt::SignalsHeld held;
    auto created = folder.open(temporary, OpenMode::createNew, status, walked.name, newFileBits);
    if (created) {
      interrupt::Registration registered = interrupt::addTemporary(folder.hostPath(temporary).c_str());
      if (registered == interrupt::Registration::added)
        return std::unique_ptr<ReplacementFile>(
            new ReplacementFile(std::move(walked), std::move(temporary), std::move(created)));
      created.reset();
      folder.remove(temporary);
      status = unregistered(registered);
      return nullptr;
    }
    if (status.code != dos::fileExists) return nullptr;
  }
  return nullptr;
}

ReplacementFile::ReplacementFile(WalkedPath walked, std::string temporaryName, std::unique_ptr<File> file)
    : folder_(std::move(walked.folder)),
      name_(std::move(walked.name)),
      target_(std::move(walked.file)),
      temporaryName_(std::move(temporaryName)),
      file_(std::move(file)) {
  if (!temporaryName_.empty()) temporary_ = joinPath(folder_->path(), temporaryName_);
}

std::unique_ptr<ReplacementFile> ReplacementFile::onStream(std::unique_ptr<File> stream, const std::string& name) {
  WalkedPath walked;
  walked.file = name;
  return std::unique_ptr<ReplacementFile>(new ReplacementFile(std::move(walked), {}, std::move(stream)));
}

ReplacementFile::~ReplacementFile() { discard(); }

IoStatus ReplacementFile::write(const void* bytes, std::size_t n) {
  if (done_ || !file_) return notOpen();
  IoStatus status = file_->write(bytes, n);
  unsynced_ += n;
  if (status.ok() && unsynced_ >= writeBackStep) {
    file_->startWriteBack();
    unsynced_ = 0;
  }
  return status;
}

IoStatus ReplacementFile::seek(std::uint64_t position) {
  if (done_ || !file_) return notOpen();
  return file_->seek(position);
}

ReplacementFile::CommitResult ReplacementFile::commit() {
  if (done_ || !file_) return {notOpen(), CommitStep::close};
  if (!folder_) {  // a stream: its bytes have gone already
    done_ = true;
    IoStatus closed = file_->close();
    file_.reset();
    return {closed, closed.ok() ? CommitStep::none : CommitStep::close};
  }
  // The bytes are on the disk before the name points at them, so a crash
  // leaves the old file or the whole new one, never a short one.
  IoStatus status = file_->sync();
  if (!status.ok()) {
    discard();
    return {status, CommitStep::sync};
  }
  // The name comes last, so that only a crash in the moment before the
  // rename can leave the temporary file behind.
  if (temporary_.empty()) {
    status = giveTemporaryName();
    if (!status.ok()) {
      discard();
      return {status, CommitStep::link};
    }
  }
  status = file_->close();
  file_.reset();
  if (!status.ok()) {
    discard();
    return {status, CommitStep::close};
  }
  status = folder_->rename(temporaryName_, name_);
  if (!status.ok()) {
    discard();
    return {status, CommitStep::rename};
  }
  interrupt::removeTemporary(folder_->hostPath(temporaryName_).c_str());
  done_ = true;
  status = folder_->sync();
  if (!status.ok()) return {status, CommitStep::folderSync};
  return {};
}

IoStatus ReplacementFile::giveTemporaryName() {
  std::mt19937_64 random = seededRandom();
  IoStatus status;
  for (int attempt = 0; attempt < maxAttempts; ++attempt) {
    std::string temporary = temporaryNameFor(name_, random);
    std::string host = folder_->hostPath(temporary);
    // A signal between the link and the entry in the handler's list would
    // leave the name behind.
    interrupt::SignalsHeld held;
    status = folder_->link(*file_, temporary);
    if (status.ok()) {
      interrupt::Registration registered = interrupt::addTemporary(host.c_str());
      if (registered != interrupt::Registration::added) {
        folder_->remove(temporary);
        return unregistered(registered);
      }
      temporary_ = joinPath(folder_->path(), temporary);
      temporaryName_ = std::move(temporary);
      return {};
    }
    if (status.code != dos::fileExists) return status;
  }
  return status;
}

void ReplacementFile::discard() {
  if (done_) return;
  done_ = true;
  if (file_) {
    file_->close();
    file_.reset();
  }
  // A file that never had a name went when it was closed.
  if (temporaryName_.empty()) return;
  folder_->remove(temporaryName_);
  interrupt::removeTemporary(folder_->hostPath(temporaryName_).c_str());
}

std::unique_ptr<ReplacementFile> openReplacementFile(FileSystem& files, const std::string& target,
                                                     const std::string& shown, const ReplacementWords& words,
                                                     unsigned newFileBits) {
  IoStatus status;
  std::unique_ptr<ReplacementFile> file = ReplacementFile::create(files, target, status, newFileBits);
  if (file) return file;
  if (words.abortCreating != nullptr)
    throw AbortedRun{unusableInput(shown, std::string(words.abortCreating) + ": " + status.reason)};
  throw fileError(FileAccess::writing, words.creating, shown, status);
}

std::string settleCommit(const ReplacementFile::CommitResult& result, const std::string& shown,
                         const ReplacementWords& words) {
  if (result.committed()) return result.status.ok() ? std::string() : folderSyncWarning(shown, result.status);
  if (words.abortReplacing != nullptr && result.step == CommitStep::rename)
    throw AbortedRun{unusableInput(shown, std::string(words.abortReplacing) + ": " + result.status.reason)};
  throw fileError(FileAccess::writing, std::string(words.finishing) + " (" + commitStepName(result.step) + ")", shown,
                  result.status);
}

}  // namespace kwartel
