// A stand-in for the programs the command interpreter starts, for the tests: writes what it
// was given to the file named by ARGV_RECORDER_FILE, one line each:
//   cwd <folder it runs in>
//   arg <argument>          (argv[0] first)
//   env <NAME=value>        (every variable whose name begins with ARGV_RECORDER_ENV)
// and ends with the status in ARGV_RECORDER_STATUS (0 when unset).

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

extern char** environ;

int main(int argc, char** argv) {
  const char* file = std::getenv("ARGV_RECORDER_FILE");
  if (!file) return 99;
  std::FILE* out = std::fopen(file, "w");
  if (!out) return 98;
  char cwd[4096];
  std::fprintf(out, "cwd %s\n", getcwd(cwd, sizeof cwd) ? cwd : "?");
  for (int i = 0; i < argc; ++i) std::fprintf(out, "arg %s\n", argv[i]);
  const char* prefix = std::getenv("ARGV_RECORDER_ENV");
  if (prefix && *prefix) {
    for (char** e = environ; *e; ++e) {
      if (std::strncmp(*e, prefix, std::strlen(prefix)) == 0) std::fprintf(out, "env %s\n", *e);
    }
  }
  std::fclose(out);
  const char* status = std::getenv("ARGV_RECORDER_STATUS");
  return status ? std::atoi(status) : 0;
}
