/*
 * Installs the host first, since the extraction ends the process itself.
 */
#include "fontgrab/extract_font.h"
#include "frame/host.h"

int main(int argc, char** argv) {
  frame::use_host(frame::system_host(argc, argv));
  fontgrab::extract_font();
}
