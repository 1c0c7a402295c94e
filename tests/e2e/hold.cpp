// A local program for the end-to-end tests. Without arguments it ends at
// once with 0. Given a file name, it writes its process id into that file and
// waits to be killed (giving up after a minute).

#include <unistd.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  if (argc < 2) return 0;
  std::string partial = std::string(argv[1]) + ".part";
  std::FILE* out = std::fopen(partial.c_str(), "w");
  if (out == nullptr) return 1;
  std::fprintf(out, "%ld\n", static_cast<long>(::getpid()));
  if (std::fclose(out) != 0 || std::rename(partial.c_str(), argv[1]) != 0) return 1;
  for (int i = 0; i < 600; ++i) ::usleep(100000);
  return 0;
}
