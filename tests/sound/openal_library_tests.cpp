/*
 * Checks that OpenAlLibrary::Load fills the AL and ALC entry-point tables together or leaves both
 * empty, for the default library, a missing library and one without OpenAL's symbols. Also checks
 * that AL and ALC error codes print by symbolic name, and unknown codes as decimal numbers.
 */
#include "engine/sound/openal_api.hpp"
#include "engine/sound/openal_error_names.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

using namespace Core::Sound;

namespace
{

// A library file name and whether loading it must succeed.
struct LibraryCase
{
    const char* File;
    bool Loads;
};

// Named by the file, so that CTest's names stay the same from build to build.
void PrintTo(const LibraryCase& libraryCase, std::ostream* out)
{
    *out << libraryCase.File;
}

// Runs the load test once for each LibraryCase.
class OpenAlLibraryLoad : public testing::TestWithParam<LibraryCase>
{
};

} // namespace

TEST_P(OpenAlLibraryLoad, FillsBothTablesOrLeavesBothEmpty)
{
    AlApi al;
    AlcApi alc;
    // The return value and the table contents must agree with the expected outcome.
    const bool loaded = OpenAlLibrary::Load(al, alc, GetParam().File);
    EXPECT_EQ(loaded, GetParam().Loads);
    // The first and the last entry point of each table stand for all of them.
    EXPECT_EQ(al.alGetError != nullptr, GetParam().Loads);
    EXPECT_EQ(al.alListenerfv != nullptr, GetParam().Loads);
    EXPECT_EQ(alc.alcOpenDevice != nullptr, GetParam().Loads);
    EXPECT_EQ(alc.alcGetError != nullptr, GetParam().Loads);
}

INSTANTIATE_TEST_SUITE_P(Files, OpenAlLibraryLoad,
                         testing::Values(LibraryCase{OpenAlLibrary::DefaultFile, true},
                                         // No such library.
                                         LibraryCase{"libvd-no-such-openal.so.1", false},
                                         // A library, but without OpenAL's entry points.
                                         LibraryCase{"libm.so.6", false}));

// 0x1234 is 4660 in decimal, so an unknown AL code prints its plain number.
TEST(OpenAlErrorNames, AreSymbolicAndUnknownCodesPrintAsNumbers)
{
    EXPECT_EQ(AlErrorName(AL_NO_ERROR), "NoError");
    EXPECT_EQ(AlErrorName(AL_INVALID_NAME), "InvalidName");
    EXPECT_EQ(AlErrorName(AL_INVALID_ENUM), "InvalidEnum");
    EXPECT_EQ(AlErrorName(AL_INVALID_VALUE), "InvalidValue");
    EXPECT_EQ(AlErrorName(AL_INVALID_OPERATION), "InvalidOperation");
    EXPECT_EQ(AlErrorName(AL_OUT_OF_MEMORY), "OutOfMemory");
    EXPECT_EQ(AlErrorName(0x1234), "4660");

    EXPECT_EQ(AlcErrorName(ALC_NO_ERROR), "NoError");
    EXPECT_EQ(AlcErrorName(ALC_INVALID_DEVICE), "InvalidDevice");
    EXPECT_EQ(AlcErrorName(ALC_INVALID_CONTEXT), "InvalidContext");
    EXPECT_EQ(AlcErrorName(ALC_INVALID_ENUM), "InvalidEnum");
    EXPECT_EQ(AlcErrorName(ALC_INVALID_VALUE), "InvalidValue");
    EXPECT_EQ(AlcErrorName(ALC_OUT_OF_MEMORY), "OutOfMemory");
    EXPECT_EQ(AlcErrorName(7), "7");
}
