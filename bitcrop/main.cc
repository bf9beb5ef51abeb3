/*
 * Installs the host first, since the conversion ends the process itself.
 */
#include "bitcrop/convert_screen.h"
#include "frame/host.h"

int main(int argc, char** argv) {
  frame::use_host(frame::system_host(argc, argv));
  bitcrop::convert_screen();
}
