#include <cstdio>

int main() {
  std::fputs("vellox: the application shell is not built yet; nothing to start.\n", stderr);
  return 1;
}
