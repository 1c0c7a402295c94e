#include "driver/zebmain.h"

int main(int argc, char** argv) { return zebMain(argc, argv); }
