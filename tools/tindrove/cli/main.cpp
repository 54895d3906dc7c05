#include "engine/console_app.h"

int main(int argc, char** argv) { return ConsoleApp::Main(argc, argv); }
