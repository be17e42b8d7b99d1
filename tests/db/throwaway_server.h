// The throwaway MariaDB server of the database tier: started once for the
// test binary, stopped at its end (and by the server scripts' watcher if the
// binary dies first). Each test loads a fresh database from the schema and
// seed, with the fault triggers that the fault tests switch on.
#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "standin/standin_config.h"
#include "standin/standin_session.h"

namespace qor::dbtest {

class ThrowawayServer : public ::testing::Environment {
public:
    void SetUp() override;
    void TearDown() override;

    static const std::string& Directory();
    static std::string Socket() { return Directory() + "/mysql.sock"; }
};

// Runs SQL text (or a script file with input) through the mariadb client on
// the database; fails the test when the client fails.
void RunClient(const std::string& database, const std::string& sql);
void RunClientScript(const std::string& database, const std::string& path);

// Drops and loads the database from schema, seed and fault triggers.
void LoadFreshDatabase(const std::string& database);

// A stand-in configuration for the database on the throwaway server.
standin::StandinConfig ConfigFor(const std::string& database);

// The user qorvat, made again with this password and every right on the
// database; returns the database's connection string for that user, with
// no password in it.
std::string ConnectionOfPasswordUser(const std::string& database, const std::string& password);

// Loads a fresh database for each test and connects a session to it.
class FreshDatabase : public ::testing::Test {
protected:
    static constexpr const char* kDatabase = "qor_test";
    void SetUp() override;
    std::shared_ptr<standin::StandinSession> Connect() const;

    std::shared_ptr<standin::StandinSession> session;
};

}  // namespace qor::dbtest
