#include "platform/file_system.h"

#include "platform/program_end.h"

namespace kwartel {

IoStatus File::link(const std::string&) { return IoStatus{dos::invalidHandle, "the file has a name already"}; }

std::unique_ptr<File> FileSystem::openUnnamed(const std::string&, IoStatus& status, const std::string&) {
  status = {};
  return nullptr;
}

std::string FileSystem::resolveLinks(const std::string& path) {
  std::string file;
  followLinks(path, file);
  return file;
}

std::string folderOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string joinPath(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  if (folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

std::string resolveCaseBlind(FileSystem& files, const std::string& path) {
  std::string name = nameOf(path);
  if (name.empty()) return path;
  std::string folder = folderOf(path);
  auto match = files.matchName(folder, name);
  if (!match) return path;
  return joinPath(folder, *match);
}

}  // namespace kwartel
