// A process for the tests to start and end: it waits until it is killed (at most a minute).
#include <windows.h>

int main() {
  Sleep(60000);
  return 0;
}
