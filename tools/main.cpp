// Writes the game's generated assets (models, textures, interface icons, sounds) into the folder
// given as the only argument. The output depends on nothing but this program: fixed seeds.
#include <exception>
#include <filesystem>
#include <iostream>

#include "tools/scenes.hpp"
#include "tools/sounds.hpp"

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: vd_asset_generator <assets folder>\n";
        return 2;
    }
    try
    {
        const std::filesystem::path assets = argv[1];
        for (const char* folder : {"Intro", "UI", "Sounds"})
            std::filesystem::create_directories(assets / folder);
        Tools::WriteTitleScene(assets);
        Tools::WriteFishingGround(assets);
        Tools::WriteFish(assets);
        Tools::WriteMusic(assets);
        Tools::WriteEffects(assets);
    }
    catch (const std::exception& error)
    {
        std::cerr << "vd_asset_generator: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
