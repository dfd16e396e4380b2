/*
 * Checks paths, byte forms, digests and file-backed caches, from plain values up to the disk. The
 * first tests need no files of their own and compare exact text or bytes, since stored data
 * depends on them. The cache tests then combine these parts: paths name the blobs, and the byte
 * forms decide whether a file can be read back. Each of them works in a fresh folder that its
 * fixture removes.
 */
#include <filesystem>

#include "core/values/guid.h"
#include "toolkit/storage/crypto_hash.h"
#include "toolkit/storage/file_cache.h"
#include "toolkit/storage/serialized_rwu.h"
#include "toolkit/support/toolkit_test.h"

namespace vrk {
namespace {

TEST(PathStr, SplitsAndJoins) {
    // Backslashes become slashes and doubled slashes collapse on construction. Only the last
    // extension is split off, which leaves `d.tar`.
    const PathStr path("a\\b//c/d.tar.gz");
    EXPECT_EQ(path.dirname().path(), "a/b/c");
    EXPECT_EQ(path.basename().withoutExtension().path(), "d.tar");
    // A dot in a folder's name, a dot at the end and an empty path all give no extension.
    for (const char* bare : {"a.b/c", "c.", ""}) EXPECT_EQ(PathStr(bare).extension(), "") << bare;
    EXPECT_EQ((PathStr("a/") / "b" / "").path(), "a/b");
    // An absolute right side replaces the left one instead of being appended.
    EXPECT_EQ((path / "/etc").path(), "/etc");
}

TEST(PathStr, PrefixesAndExistingFilesAreTakenAsGiven) {
    const PathStr root("root");
    const std::pair<const char*, const char*> cases[] = {
        {"root/x", "root/x"}, {"x", "root/x"}, {"rootfile", "rootfile"}};
    for (const auto& [given, taken] : cases) {
        // The prefix is compared as text, not by folders: `rootfile` starts with `root` and so
        // stays as it is, although it does not lie inside it.
        EXPECT_EQ(PathStr(given).ensureBeginsWith(root).path(), taken) << given;
    }
    EXPECT_EQ(PathStr("x").ensureBeginsWith(PathStr("")).path(), "x");
    const auto folder = testing::TempDir();
    EXPECT_FALSE(PathStrExts::asFile(folder));
    EXPECT_TRUE(PathStrExts::asDirectory(folder));
}

TEST(EngineTypeForms, AreTheirPartsInOrder) {
    const auto& colour = SerializedRWU::color32();
    EXPECT_EQ(colour.toBytes(Color32(1, 2, 3, 4)), (Bytes{1, 2, 3, 4}));
    const auto read = colour.deserialize(Bytes{1, 2, 3, 4}).rightOrThrow().value;
    EXPECT_EQ(std::tuple(read.r, read.g, read.b, read.a), std::tuple(1, 2, 3, 4));

    const auto& spot = SerializedRWU::vector3();
    const auto bytes = spot.toBytes(Vector3(1, 2, 3));
    ASSERT_EQ(bytes.size(), 12u);
    // Three floats of 4 bytes, of which the first 8 bytes equal the form of a Vector2 with the
    // same x and y. One byte less than 12 is an error, not a partial value.
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 8), SerializedRWU::vector2().toBytes(Vector2(1, 2)));
    EXPECT_TRUE(spot.deserialize(ByteSpan(bytes).first(11)).isLeft());

    const auto pairs = SerializedRWU::tpl(SerializedRW::str(), SerializedRW::str());
    const Bytes both = pairs.toBytes(Tpl<std::string, std::string>{"ab", "c"});
    // Each string is its length in 4 bytes, lowest byte first, followed by its characters.
    EXPECT_EQ(both, (Bytes{2, 0, 0, 0, 'a', 'b', 1, 0, 0, 0, 'c'}));
    const auto pair = pairs.deserialize(both).rightOrThrow().value;
    EXPECT_EQ(std::pair(pair._1, pair._2), std::pair(std::string("ab"), std::string("c")));
    // Six bytes hold the whole first string and nothing of the second, so the failure has to come
    // from the second part.
    EXPECT_TRUE(pairs.deserialize(ByteSpan(both).first(6)).isLeft());

    const auto& format = SerializedRWU::textureFormat();
    EXPECT_EQ(format.deserialize(SerializedRW::integer().toBytes(7)).rightOrThrow().value, TextureFormat::RGB565);
    EXPECT_THAT(format.deserialize(SerializedRW::integer().toBytes(-1)).leftOrThrow(),
                testing::EndsWith("Can't find texture format by -1"));
}

TEST(PathStr, OrdersByUtf16UnitsWithCase) {
    // U+FF5E is one unit above every surrogate, so it follows U+1F600; by code points it would come first.
    std::vector<PathStr> paths{PathStr("a/\U0001F600"), PathStr("a/b"), PathStr("a/\uFF5E"), PathStr("A/b")};
    std::ranges::sort(paths);
    EXPECT_EQ(paths, (std::vector{PathStr("A/b"), PathStr("a/b"), PathStr("a/\U0001F600"), PathStr("a/\uFF5E")}));
    const auto& comparer = *PathStr::pathComparer();
    // In UTF-16, U+1F600 starts with the unit D83D, which is below FF5E. The comparer must agree
    // with the sort above.
    EXPECT_GT(comparer.Compare(PathStr("a/\uFF5E"), PathStr("a/\U0001F600")), 0);
    EXPECT_LT(PathStr("A").CompareTo(PathStr("a")), 0);
    EXPECT_EQ(comparer.Compare(PathStr("a\\b"), PathStr("a/b")), 0);
    EXPECT_NE(PathStr("a"), PathStr("A"));
}

TEST(CryptoHash, MatchesThePublishedDigests) {
    using Cryptography::CryptoHash;
    // `ToString` adds the kind, while `asString` gives the digits alone. Bytes below 16 keep their
    // leading zero, as in the `01` after `90`.
    EXPECT_EQ(CryptoHash::calculate("abc", CryptoHash::Kind::MD5).ToString(),
              "CryptoHash[MD5, 900150983cd24fb0d6963f7d28e17f72]");
    EXPECT_EQ(CryptoHash::calculate("abc", CryptoHash::Kind::SHA1).asString(),
              "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(CryptoHash::calculate("abc", CryptoHash::Kind::SHA256).asString(),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

class FileCaches : public ToolkitTest {
protected:
    // Members are destroyed after this body, so `cache` can still be asked for its root.
    ~FileCaches() override { std::filesystem::remove_all(cache->root.path()); }

    // The new GUID gives each test a folder of its own, even when runs share the temporary
    // directory.
    FilesystemDataCache::Ptr cache =
        FilesystemDataCache::forPath(testing::TempDir()).get()->scoped(toText(Guid::NewGuid())).unsafeGet();
};

TEST_F(FileCaches, AreRootedAtTheTrimmedPath) {
    EXPECT_FALSE(FilesystemDataCache::forPath("  "));
    EXPECT_EQ(FilesystemDataCache::forPath(" /tmp/c \t").get()->root.path(), "/tmp/c");
}

TEST_F(FileCaches, ADamagedFileIsDeletedAndAnUnwritableOneIsAnError) {
    const auto spot = FileCachedBlob::a(SerializedRWU::vector3(), cache->root / "spot", Vector3(9, 9, 9));
    // A missing file reads as no value; the default is used only for a file that exists but cannot
    // be read.
    EXPECT_FALSE(spot->read());
    EXPECT_TRUE(spot->store({1, 2, 3}).isSuccess());
    EXPECT_EQ(spot->read().get().unsafeGet(), Vector3(1, 2, 3));

    // The text is too short for the 12 bytes of a Vector3, so the next read logs an error, deletes
    // the file and returns the default.
    EXPECT_TRUE(ICachedBlobExts::toStringBlob(cache->blobFor("spot"))->store("cut").isSuccess());
    EXPECT_EQ(spot->read().get().unsafeGet(), Vector3(9, 9, 9));
    EXPECT_THAT(takeErrors(), testing::ElementsAre(testing::HasSubstr("deleting and returning default value.")));
    // Storing does not create missing folders, so this is an error and leaves nothing behind.
    EXPECT_TRUE(cache->blobFor("no/folder")->store({1}).isError());
    EXPECT_THAT(cache->files().unsafeGet(), testing::IsEmpty());
}

TEST_F(FileCaches, AFolderCanBeCopiedIntoItself) {
    ASSERT_TRUE(cache->scoped("sub").unsafeGet()->blobFor("file")->store({1}).isSuccess());
    // Only files directly in the root are its blobs.
    EXPECT_THAT(cache->files().unsafeGet(), testing::IsEmpty());
    // The target lies inside the source. The copy must not pick up its own output, or `copy/copy`
    // would appear.
    FileUtil::copyDirectory(cache->root, cache->root / "copy", false);
    EXPECT_TRUE(cache->blobFor("copy/sub/file")->cached());
    EXPECT_FALSE(PathStrExts::asDirectory(cache->root / "copy/copy"));
    // `copy/sub/file` already exists from the first copy, and with `false` the second one throws
    // instead of replacing it.
    EXPECT_ANY_THROW(FileUtil::copyDirectory(cache->root / "sub", cache->root / "copy/sub", false));
}

} // namespace
} // namespace vrk
