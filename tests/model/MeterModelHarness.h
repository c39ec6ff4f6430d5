#pragma once

#include "fakes/FakeAccessibility.h"
#include "fakes/FakeFileWatch.h"
#include "fakes/FakePaths.h"
#include "fakes/FakeWindowList.h"
#include "fakes/FakeWorkspace.h"
#include "fakes/ManualMainQueue.h"
#include "fakes/ManualSerialQueue.h"
#include "fakes/MemoryUserDefaults.h"
#include "model/MeterModel.h"
#include "platform/Fonts.h"
#include "support/TemporaryFolder.h"

#include <map>
#include <memory>
#include <string>

namespace orvane::testing {

// Every font data and every family is a font, named after what asked for it.
class AnyFonts final : public Fonts
{
public:
    std::optional<FontFace> face(std::string data) const override { return named("data:" + data); }
    std::optional<FontFace> installed(const std::string& family) const override { return named(family); }
    std::optional<FontFace> systemFace() const override { return named("system"); }
    std::optional<FontFace> monospacedFace() const override { return named("mono"); }
    std::optional<FontFace> serifFace() const override { return named("serif"); }

private:
    static FontFace named(const std::string& name)
    {
        FontFace face;
        face.family = name;
        return face;
    }
};

// The model's end of one of the harness's queues: the queue itself outlives the model, as a worker
// thread may still hold an item when the model goes.
class ForwardingQueue final : public SerialQueue
{
public:
    explicit ForwardingQueue(ManualSerialQueue& target)
        : target(target)
    {
    }
    void async(std::function<void()> work) override { target.async(std::move(work)); }
    const std::string& label() const override { return target.label(); }
    Priority priority() const override { return target.priority(); }

private:
    ManualSerialQueue& target;
};

// A meter model on fakes: its queues run only when the test says, the main queue is drained by hand,
// the cache is a temporary file and the days are UTC days.
class MeterModelHarness
{
public:
    // 2026-12-18 12:00:00 UTC.
    static constexpr double noon = 1'797'595'200;
    static constexpr double day = 86'400;

    MeterModelHarness();

    // Makes the model; settings put into `defaults` before this call are what it reads.
    std::shared_ptr<MeterModel> make(UserDefaults* languageDefaults = nullptr);

    ManualSerialQueue& usage() { return *queues.at("orvane.usage"); }
    ManualSerialQueue& browsing() { return *queues.at("orvane.browsing"); }
    ManualSerialQueue& appearance() { return *queues.at("orvane.appearance"); }
    // Runs every queue and the main queue until none has anything left.
    void settle();
    // Fills the home with the fixtures' Codex logs (under today's folder) and Claude Code projects,
    // and lists a terminal (process 4100) that runs Claude Code; gives the number of Codex logs.
    std::size_t useFixtureHome(const std::filesystem::path& fixtures);

    TemporaryFolder folder;
    std::filesystem::path home;
    std::filesystem::path root;
    std::filesystem::path database;
    FakePaths paths;
    MemoryUserDefaults defaults;
    ManualMainQueue mainQueue;
    FakeWorkspace workspace;
    FakeWindowList windowList;
    FakeAccessibility accessibility;
    FakeFileWatch fileWatch;
    AnyFonts fonts;
    std::map<std::string, std::string> environment;
    std::map<std::string, std::unique_ptr<ManualSerialQueue>> queues;
    double now = noon;
    std::shared_ptr<MeterModel> model;
    int changes = 0;
    int appearanceChanges = 0;
};

} // namespace orvane::testing
