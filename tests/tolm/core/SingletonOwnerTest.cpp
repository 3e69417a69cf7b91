/*
 * Checks that SingletonOwner's DestroyAll deletes the registered instance of each listed
 * singleton, in list order. The Recorder classes log their names into the shared destroyed list
 * and note whether the singleton they depend on was still registered, so the order is seen from
 * inside the destructors. The fixture resets those records before each test and deletes whatever a
 * test left registered afterwards.
 */
#include "core/SingletonOwner.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

std::vector<std::string> destroyed;

// Each object records its name when it goes, and whether the one it depends on was still there.
template <typename Self, typename Needed>
class Recorder : public Singleton<Self>
{
public:
    explicit Recorder(std::string name) : name(std::move(name)) { ++made; }
    ~Recorder() override
    {
        destroyed.push_back(name);
        // Music depends on nothing, so only Profile and Window look up another instance.
        if constexpr (!std::is_same_v<Needed, void>) {
            neededWasThere = Needed::RegisteredInstance() != nullptr;
        }
    }

    std::string name;
    static inline int made = 0;
    static inline bool neededWasThere = false;
};

class Music : public Recorder<Music, void>
{
public:
    Music() : Recorder("music") {}
};

class Profile : public Recorder<Profile, Music>
{
public:
    Profile() : Recorder("profile") {}
};

class Window : public Recorder<Window, Profile>
{
public:
    Window() : Recorder("window") {}
};

using Owner = SingletonOwner<Window, Profile, Music>;

class SingletonOwnerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        destroyed.clear();
        Window::made = Profile::made = Music::made = 0;
        Window::neededWasThere = Profile::neededWasThere = false;
    }
    void TearDown() override
    {
        // Deletes anything still registered after the test, so no instance carries over into the
        // next one.
        Window::DeleteInstance();
        Profile::DeleteInstance();
        Music::DeleteInstance();
    }
};

} // namespace

TEST_F(SingletonOwnerTest, DeletesEachOnceInListOrderWhateverOrderTheyWereMadeIn)
{
    // They are made in an order unlike the list's, so the destroyed order can only come from the
    // list.
    Music::Instance();
    Window::Instance();
    Profile::Instance();

    Owner::DestroyAll();

    EXPECT_EQ(destroyed, (std::vector<std::string>{"window", "profile", "music"}));
    EXPECT_TRUE(Window::neededWasThere) << "the window goes while the profile is still there";
    EXPECT_TRUE(Profile::neededWasThere) << "the profile goes while the music is still there";
    EXPECT_EQ(Window::RegisteredInstance(), nullptr);
    EXPECT_EQ(Profile::RegisteredInstance(), nullptr);
    EXPECT_EQ(Music::RegisteredInstance(), nullptr);

    // A second teardown finds nothing registered and deletes nothing.
    Owner::DestroyAll();
    EXPECT_EQ(destroyed.size(), 3u) << "nothing is deleted twice";
}

TEST_F(SingletonOwnerTest, SkipsWhatWasNeverMadeOrIsOwnedElsewhere)
{
    Profile::Instance();
    // A window on its way out belongs to whoever unregistered it (a deferred deletion).
    std::unique_ptr<Window> leaving(Window::Instance());
    // After Unregister the window is no longer registered, so DestroyAll passes it over and the
    // unique_ptr deletes it.
    leaving->Unregister();

    Owner::DestroyAll();

    EXPECT_EQ(destroyed, std::vector<std::string>{"profile"});
    // Music was never made, and DestroyAll is expected to skip it rather than create it through
    // Instance.
    EXPECT_EQ(Music::made, 0) << "no getter is called on the way out";
    leaving.reset();
    EXPECT_EQ(destroyed, (std::vector<std::string>{"profile", "window"}));
}

TEST_F(SingletonOwnerTest, AStartAfterTheTeardownMakesFreshObjects)
{
    Window::Instance()->name = "first window";
    Music::Instance();
    Owner::DestroyAll();

    // Instance after the teardown constructs a new Window that carries its default name.
    EXPECT_EQ(Window::Instance()->name, "window") << "a fresh object, not the one torn down";
    EXPECT_EQ(Window::made, 2);
    EXPECT_EQ(Music::RegisteredInstance(), nullptr) << "only what is asked for is made again";
    Owner::DestroyAll();
    EXPECT_EQ(destroyed, (std::vector<std::string>{"first window", "music", "window"}));
}
