torvane_add_gtest(KelbrynetUnitTest
  SOURCES tests/text_test.cpp tests/server_messages_test.cpp tests/cloud_messages_test.cpp tests/sampler_test.cpp tests/answer_fuzz_test.cpp
  LIBS KelbrynetCore)
target_compile_options(KelbrynetUnitTest PRIVATE -Wno-address-of-packed-member)

torvane_add_gtest(KelbrynetVendorTest VENDOR
  SOURCES tests/server_vendor_test.cpp tests/cloud_vendor_test.cpp tests/version.rc
  LIBS KelbrynetCore)
target_compile_options(KelbrynetVendorTest PRIVATE -Wno-address-of-packed-member)
