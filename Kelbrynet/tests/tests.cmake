torvane_add_gtest(KelbrynetUnitTest
  SOURCES tests/text_test.cpp tests/server_messages_test.cpp tests/cloud_messages_test.cpp tests/sampler_test.cpp tests/answer_fuzz_test.cpp
    tests/worker_wait_test.cpp
  LIBS KelbrynetCore)
target_compile_options(KelbrynetUnitTest PRIVATE -Wno-address-of-packed-member)

torvane_add_gtest(KelbrynetVendorTest VENDOR
  SOURCES tests/server_vendor_test.cpp tests/cloud_vendor_test.cpp tests/version.rc
  LIBS KelbrynetCore)
target_compile_options(KelbrynetVendorTest PRIVATE -Wno-address-of-packed-member)

torvane_add_gtest(KelbrynetExportsTest SOURCES tests/exports_test.cpp LIBS Kelbrynet)
# It starts the library, whose UDP socket binds port 10081 on any address when that port is
# free: never at the moment the vendor stand-in binds the same port on loopback.
set_tests_properties(KelbrynetExportsTest PROPERTIES RESOURCE_LOCK vendor_service)
