#include <cstdio>

// The command-line modes arrive with the update engine; until then the program explains itself.
int main(int, char**) {
  std::puts(
      "Vostrel Update\n"
      "usage: tindrove [/auto [/silent]] [/cmd] [/install|/i app=file ...] [/data app] [/subkey key] [/multirun]\n"
      "  /auto      check and install every update\n"
      "  /silent    with /auto, show no progress window\n"
      "  /cmd       check only; exit code 1 when updates exist\n"
      "  /install   install the given archives\n"
      "  /data      send a data request for one application, payload on standard input\n"
      "  /multirun  skip the single-instance check");
  return 0;
}
