// The dummy effect loaded in a stand-in host, for the host's own tests.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "host/standin/standin.h"
#include "tests/host/dummy_effect.h"

class DummyHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        module = standin::Module::load(DUMMY_EFFECT_PATH);
        auto statsOf = reinterpret_cast<DummyStatsFunc>(module->symbol("DummyGetStats"));
        ASSERT_NE(statsOf, nullptr);
        stats = statsOf();
        *stats = DummyStats{};
        module->dialogs().clear();
        standin::handles::setMoving(true);
        standin::handles::resetBadHandleCalls();
    }

    std::unique_ptr<standin::Host> makeHost(standin::HostApp app = standin::HostApp::AfterEffects) {
        return std::make_unique<standin::Host>(module, app);
    }

    // A host with the effect applied (global, params with values, sequence).
    std::unique_ptr<standin::Host> appliedHost(standin::HostApp app = standin::HostApp::AfterEffects) {
        auto host = makeHost(app);
        EXPECT_EQ(host->apply(), PF_Err_NONE);
        return host;
    }

    static int32_t valueNumber(PF_ArbitraryH h) {
        const auto bytes = standin::handles::bytes(h);
        if (bytes.size() != sizeof(dummy::Value)) return -1;
        dummy::Value v;
        std::memcpy(&v, bytes.data(), sizeof v);
        return v.number;
    }

    static dummy::Sequence sequenceOf(const standin::Host& host) {
        dummy::Sequence s{};
        const auto bytes = host.sequenceBytes();
        if (bytes.size() == sizeof s) std::memcpy(&s, bytes.data(), sizeof s);
        return s;
    }

    std::shared_ptr<standin::Module> module;
    DummyStats* stats = nullptr;
};
