#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cstdlib>

#include "editor/UserGuide.h"
#include "TemporaryHome.h"

// Finding the installed user guide and opening it; the menu item that does so is tested with the background menu.
namespace
{
    class UserGuide : public ::testing::Test
    {
    protected:
        ~UserGuide() override { root.deleteRecursively(); }

        const juce::File root = juce::File::createTempFile ("guide");
    };
}

TEST_F (UserGuide, TheFirstCandidateThatIsAFileIsTheGuide)
{
    const juce::Array<juce::File> candidates { root.getChildFile ("package/index.html"),
                                               root.getChildFile ("home/index.html"),
                                               root.getChildFile ("default/index.html") };
    const struct
    {
        const char* what;
        const char* kinds;   // per candidate: 'f' a file, 'd' a folder of that name, '-' nothing
        int guide;           // the index of the candidate found, or -1
    } cases[] {
        { "none installed",                         "---", -1 },
        { "only the last",                          "--f",  2 },
        { "all three",                              "fff",  0 },
        { "the second and the third",               "-ff",  1 },
        { "a folder named index.html, then a file", "df-",  1 },
        { "only folders named index.html",          "ddd", -1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        root.deleteRecursively();
        for (int k = 0; k < candidates.size(); ++k)
        {
            if (c.kinds[k] == 'f')
            {
                ASSERT_TRUE (candidates[k].create());
            }
            else if (c.kinds[k] == 'd')
            {
                ASSERT_TRUE (candidates[k].createDirectory());
            }
        }
        EXPECT_EQ (findUserGuide (candidates), c.guide < 0 ? juce::File() : candidates[c.guide]);
    }
}

TEST_F (UserGuide, TheMessageNamesEveryPlaceLookedInOneALine)
{
    const juce::Array<juce::File> candidates { root.getChildFile ("package/index.html"),
                                               root.getChildFile ("a folder with spaces/index.html") };
    const auto lines = juce::StringArray::fromLines (userGuideNotFoundMessage (candidates));
    ASSERT_EQ (lines.size(), 3);
    EXPECT_TRUE (lines[0].contains ("user guide")) << lines[0];
    EXPECT_EQ (lines[1], candidates[0].getFullPathName());
    EXPECT_EQ (lines[2], candidates[1].getFullPathName());
}

#if JUCE_LINUX
TEST_F (UserGuide, OnLinuxTheDebianPackagesGuideComesBeforeTheOneABuildFromSourceInstalls)
{
    orvik_test::TemporaryHome home;
    EXPECT_EQ (installedUserGuideLocations(),
               juce::Array<juce::File> ({ juce::File ("/usr/share/doc/kobu-orvik/guide/index.html"),
                                          home.folder.getChildFile (".local/share/doc/kobu-orvik/guide/index.html") }));
}

// xdg-open gets the page as a file: URL. Given as a plain path, a page that carries the executable bit would be
// run as a program instead of shown.
TEST_F (UserGuide, OnLinuxThePageGoesToXdgOpenAsAFileUrl)
{
    const auto guide = root.getChildFile ("doc folder/guide/index.html");
    ASSERT_TRUE (guide.getParentDirectory().createDirectory());
    ASSERT_TRUE (guide.replaceWithText ("<!doctype html><title>ORVIK</title>"));
    ASSERT_TRUE (guide.setExecutePermission (true));

    // A stand-in xdg-open that writes down what it was given, whole or not at all.
    const auto tools = root.getChildFile ("tools");
    const auto record = root.getChildFile ("opened.txt").getFullPathName();
    const auto xdgOpen = tools.getChildFile ("xdg-open");
    ASSERT_TRUE (tools.createDirectory());
    ASSERT_TRUE (xdgOpen.replaceWithText ("#!/bin/sh\nprintf '%s' \"$1\" > '" + record + ".part' && mv '" + record + ".part' '" + record + "'\n",
                                          false, false, "\n"));
    ASSERT_TRUE (xdgOpen.setExecutePermission (true));

    const auto path = juce::SystemStats::getEnvironmentVariable ("PATH", {});
    setenv ("PATH", (tools.getFullPathName() + ":" + path).toRawUTF8(), 1);
    openUserGuideInBrowser (guide);
    setenv ("PATH", path.toRawUTF8(), 1);

    // The browser starts in a process of its own: wait for the stand-in to have run.
    const juce::File recorded (record);
    for (int waited = 0; ! recorded.existsAsFile() && waited < 30000; waited += 20)
        juce::Thread::sleep (20);
    EXPECT_EQ (recorded.loadFileAsString(), "file://" + guide.getFullPathName().replace (" ", "%20"));
}
#endif
