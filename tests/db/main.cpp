#include <gtest/gtest.h>

#include "throwaway_server.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // GoogleTest owns and deletes the environment.
    ::testing::AddGlobalTestEnvironment(new qor::dbtest::ThrowawayServer);
    return RUN_ALL_TESTS();
}
