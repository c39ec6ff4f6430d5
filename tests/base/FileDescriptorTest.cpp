/*
 * Checks sole ownership of a file descriptor: a move hands it over, destruction closes it, release
 * gives it up open, and close reports whether closing worked. The kernel is asked through isOpen,
 * so the checks do not rest on the owner's own word.
 */
#include "base/FileDescriptor.h"

#include <gtest/gtest.h>

#include <fcntl.h>

namespace orvane {
namespace {

bool isOpen(int descriptor)
{
    // F_GETFD only reads the descriptor's flags, so asking changes nothing, and it fails once the
    // number is closed. The answer is meaningful only while no later open has reused the number.
    return fcntl(descriptor, F_GETFD) != -1;
}

int openNull()
{
    return open("/dev/null", O_RDONLY | O_CLOEXEC);
}

TEST(FileDescriptorTest, ClosesWhatItOwnsOnceWhereverItWasMoved)
{
    const int first = openNull();
    const int second = openNull();
    {
        FileDescriptor owner(first);
        FileDescriptor moved(std::move(owner));
        EXPECT_FALSE(owner.valid());
        EXPECT_EQ(moved.get(), first);

        FileDescriptor other(second);
        // Taking another descriptor over closes the one held before.
        other = std::move(moved);
        EXPECT_FALSE(isOpen(second));
        EXPECT_EQ(other.get(), first);
        EXPECT_TRUE(isOpen(first));
    }
    EXPECT_FALSE(isOpen(first));
}

TEST(FileDescriptorTest, ReleaseGivesUpWithoutClosing)
{
    const int raw = openNull();
    int released = -1;
    {
        FileDescriptor owner(raw);
        released = owner.release();
        EXPECT_FALSE(owner.valid());
    }
    EXPECT_EQ(released, raw);
    EXPECT_TRUE(isOpen(raw));
    {
        const FileDescriptor adopted(raw);
    }
    EXPECT_FALSE(isOpen(raw));
}

TEST(FileDescriptorTest, CloseReportsTheKernelsAnswer)
{
    FileDescriptor owner(openNull());
    const int raw = owner.get();
    EXPECT_TRUE(owner.close());
    EXPECT_FALSE(owner.valid());
    EXPECT_FALSE(isOpen(raw));
    // Nothing owned: nothing to fail.
    EXPECT_TRUE(owner.close());
    EXPECT_TRUE(FileDescriptor().close());
}

} // namespace
} // namespace orvane
