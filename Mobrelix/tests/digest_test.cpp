// MD5 (RFC 1321 test suite) and SHA-1 (FIPS 180 examples), one-shot and streaming.
#include "test_util.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

std::string Hex(const UCHAR* bytes, size_t n) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (size_t i = 0; i < n; i++) {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
    }
    return text;
}

std::string Md5(const std::string& data) {
    UCHAR digest[16];
    EXPECT_TRUE(MiscRtlBuildMd5raw(data.data(), data.size(), digest));
    return Hex(digest, 16);
}

std::string Sha1(const std::string& data) {
    MX_SHA1_CONTEXT context;
    rtlSha1Init(&context);
    rtlSha1Update(&context, data.data(), data.size());
    UCHAR digest[20];
    rtlSha1Final(&context, digest);
    return Hex(digest, 20);
}

TEST(MobrelixDigest, Md5Rfc1321Suite) {
    struct Case {
        std::string data, digest;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
        {std::string(1000000, 'a'), "7707d6ae4e027c70eea2a935c2296f21"},
    };
    for (const Case& c : cases) EXPECT_EQ(Md5(c.data), c.digest) << c.data.substr(0, 40);
    UCHAR digest[16];
    EXPECT_FALSE(MiscRtlBuildMd5raw(nullptr, 1, digest));
    EXPECT_FALSE(MiscRtlBuildMd5raw("x", 1, nullptr));
    EXPECT_TRUE(MiscRtlBuildMd5raw(nullptr, 0, digest));
}

TEST(MobrelixDigest, Sha1Fips180Examples) {
    struct Case {
        std::string data, digest;
    } cases[] = {
        {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqr"
         "stu",
         "a49b2446a02c645bf419f995b67091253a04a259"},
        {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
    };
    for (const Case& c : cases) EXPECT_EQ(Sha1(c.data), c.digest) << c.data.substr(0, 40);
}

TEST(MobrelixDigest, StreamingInAnyPiecesMatchesOneShot) {
    std::string data;
    for (int i = 0; i < 300; i++) data += static_cast<char>(i * 37 + 11);
    const std::string md5 = Md5(data), sha1 = Sha1(data);
    // Every split point, and split points around block boundaries with a third piece.
    for (size_t first = 0; first <= data.size(); first++) {
        size_t second = (first + 63) < data.size() ? 63 : 0;
        MX_MD5_SHA1_CONTEXT context;
        rtlMd5Sha1Init(&context);
        rtlMd5Sha1Update(&context, data.data(), first);
        rtlMd5Sha1Update(&context, data.data() + first, second);
        rtlMd5Sha1Update(&context, data.data() + first + second, data.size() - first - second);
        UCHAR m[16], s[20];
        rtlMd5Sha1Final(&context, m, s);
        ASSERT_EQ(Hex(m, 16), md5) << first;
        ASSERT_EQ(Hex(s, 20), sha1) << first;
    }
}

TEST(MobrelixDigest, CombinedPassOverLargeInput) {
    // Larger than the combined pass's internal piece, not a multiple of the block size.
    std::string data(5 * 16384 + 77, '\0');
    for (size_t i = 0; i < data.size(); i++) data[i] = static_cast<char>((i * 2654435761u) >> 13);
    MX_MD5_SHA1_CONTEXT context;
    rtlMd5Sha1Init(&context);
    rtlMd5Sha1Update(&context, data.data(), data.size());
    UCHAR m[16], s[20];
    rtlMd5Sha1Final(&context, m, s);
    EXPECT_EQ(Hex(m, 16), Md5(data));
    EXPECT_EQ(Hex(s, 20), Sha1(data));
}

}  // namespace
