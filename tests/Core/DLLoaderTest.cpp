#include "Core/DLLoader.h"

#include "Base/MacUtils.h"
#include "Core/ModelBaseParser.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace DLLoaderTestCases {

namespace {

std::string pluginPath(const std::string& name) { return MacUtils::getFrameworksPath() + "/lib" + name + ".so"; }

TEST(DLLoaderTest, GoodPluginMakesAParserThatLoads) {
    dlloader::DLLoader<ModelBaseParser> loader(pluginPath("QuarvelTestModelParser"), "allocateParser", "deleterParser");
    loader.DLOpenLib();
    ASSERT_TRUE(loader.isOpen()) << loader.path();
    auto parser = loader.DLGetInstance();
    ASSERT_TRUE(parser);
    std::string errors;
    auto model = parser->load(loader.path(), errors);
    ASSERT_TRUE(model) << errors;
    EXPECT_EQ(model->triangleCount(), 1);
    EXPECT_FALSE(parser->load("/no/such/file.abc", errors));
    EXPECT_NE(errors.find("/no/such/file.abc"), std::string::npos);
    model.reset();
    parser.reset(); // freed through the plug-in's deleter before closing
    loader.DLCloseLib();
    EXPECT_FALSE(loader.isOpen());
}

TEST(DLLoaderTest, PluginWithoutTheDeleterGivesNoInstanceAndIsClosed) {
    dlloader::DLLoader<ModelBaseParser> loader(pluginPath("QuarvelBrokenModelParser"), "allocateParser",
                                               "deleterParser");
    loader.DLOpenLib();
    ASSERT_TRUE(loader.isOpen());
    EXPECT_FALSE(loader.DLGetInstance());
    EXPECT_FALSE(loader.isOpen());
}

TEST(DLLoaderTest, MissingOrInvalidLibrariesGiveNoInstance) {
    const std::string notALibrary = (std::filesystem::temp_directory_path() / "DLLoaderTest-not-a-library.so").string();
    std::ofstream(notALibrary) << "not an ELF file";
    for (const std::string& path : {pluginPath("QuarvelNoSuchPlugin"), notALibrary}) {
        dlloader::DLLoader<ModelBaseParser> loader(path, "allocateParser", "deleterParser");
        loader.DLOpenLib();
        EXPECT_FALSE(loader.isOpen());
        EXPECT_FALSE(loader.DLGetInstance());
    }
    std::filesystem::remove(notALibrary);
}

} // namespace

} // namespace DLLoaderTestCases
