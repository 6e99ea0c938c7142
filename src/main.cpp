#include "app/run.hpp"

int main(int argc, char** argv) { vellox::core::run(argc, argv); }
