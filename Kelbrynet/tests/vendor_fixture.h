// The base of the tests against the running vendor stand-in: Winsock for the whole suite, and
// the stand-in's records and the recorded events cleared around each test.
#pragma once
#include "net_test_support.h"
#include "vendor_control.h"

class VendorTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        WSADATA wsa;
        WSAStartup(MAKEWORD(2, 2), &wsa);
    }
    // A derived SetUp goes on only when this one has no fatal failure.
    void SetUp() override {
        ASSERT_EQ(VendorControl::Run("clear"), "ok") << "the vendor stand-in does not answer";
        EventRecorder::Instance().Take();
    }
    void TearDown() override { VendorControl::Run("clear"); }
};
