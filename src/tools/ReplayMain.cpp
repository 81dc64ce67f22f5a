#include <iostream>

#include "tools/Replay.h"

int main(int argc, char** argv)
{
    return RunReplay(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
