// The DLL's export surface as callers see it: plain names, callable through the import library.
#include <gtest/gtest.h>
#include <kelbrynet/kelbrynet.h>

TEST(KelbrynetExports, EveryExportIsThereUnderItsPlainName) {
    HMODULE dll = GetModuleHandleW(L"Kelbrynet.dll");
    ASSERT_NE(dll, nullptr);
    for (const char* name :
         {"net_init_networklibrary", "net_term_networklibrary", "net_is_serverresolveok", "net_send_login",
          "net_send_logout", "net_keeplive", "net_send_trackfileinfo", "net_send_tracethirdinfo", "net_send_sysverstat",
          "net_send_diagnostics", "net_statistics_installbehavior", "net_cloudsec_queryantivirtus",
          "net_cloudsec_query_upload_file", "net_get_snmpsample", "net_get_snmptotals", "net_refresh_snmpsample",
          "net_get_snmparrayindex", "net_utf8_decode"}) {
        EXPECT_NE(GetProcAddress(dll, name), nullptr) << name;
    }
}

TEST(KelbrynetExports, StartSampleAndStopThroughTheDll) {
    ASSERT_EQ(net_init_networklibrary(nullptr), 1);
    NetThroughputSample* received = nullptr;
    NetThroughputSample* sent = nullptr;
    EXPECT_EQ(net_get_snmpsample(&received, &sent), 1);
    EXPECT_NE(received, nullptr);
    EXPECT_EQ(net_refresh_snmpsample(), 1);
    const BYTE text[] = {'o', 'k'};
    WCHAR out[4];
    EXPECT_EQ(net_utf8_decode(text, 2, out, 4), 2);
    EXPECT_EQ(net_term_networklibrary(), 0);
}
