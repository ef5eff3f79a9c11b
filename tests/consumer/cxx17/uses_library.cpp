// A tool's source that includes the library; compiled as C++17 it must stop
// at once with the message that names C++20.
#include <tsurane/exchange/JwwGaibu.h>

int main() {
  TJGdata jg;
  return jg.EntN;
}
