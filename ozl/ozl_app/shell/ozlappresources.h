#pragma once

// The compiled-in resources of the GUI program (profiles, templates,
// icons) live in a static library; init() pulls them into the program.
class OzlAppResources
{
public:
    static void init();
};
