#include "platform/posix_file_system.h"

#include <stdexcept>

namespace kwartel {

PosixFileSystem::PosixFileSystem(std::string workingFolder) : workingFolder_(std::move(workingFolder)) {}
std::unique_ptr<File> PosixFileSystem::open(const std::string&, OpenMode, IoStatus&, const std::string&) { throw std::logic_error("not built yet"); }
IoStatus PosixFileSystem::rename(const std::string&, const std::string&) { throw std::logic_error("not built yet"); }
IoStatus PosixFileSystem::remove(const std::string&) { throw std::logic_error("not built yet"); }
IoStatus PosixFileSystem::syncFolder(const std::string&) { throw std::logic_error("not built yet"); }
std::vector<std::string> PosixFileSystem::findFiles(const std::string&, const std::string&) { throw std::logic_error("not built yet"); }
std::optional<std::string> PosixFileSystem::matchName(const std::string&, const std::string&) { throw std::logic_error("not built yet"); }
bool PosixFileSystem::isFolder(const std::string&) { throw std::logic_error("not built yet"); }
std::string PosixFileSystem::hostPath(const std::string& path) const { return path; }
int dosErrorFromErrno(int, bool) { return 0; }

}  // namespace kwartel
