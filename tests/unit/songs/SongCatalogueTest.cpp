#include "songs/SongCatalogue.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace {

TEST(SongCatalogue, OffersThirtyNineSongsWithTheirFilesAsListed) {
    EXPECT_STREQ(SongCatalogue::title(0), "小星星");
    EXPECT_STREQ(SongCatalogue::midiFileName(0), "001_little_star.mid");
    EXPECT_STREQ(SongCatalogue::midiFileName(2), "ma_li_you_zhi_xiao_gao_yang.mid");
    EXPECT_STREQ(SongCatalogue::midiFileName(34), "006_mo_si_ke_jiao_wai_de_wan_shang.mid");
    EXPECT_STREQ(SongCatalogue::title(21), "Only time");
    EXPECT_STREQ(SongCatalogue::title(23), "Big big world");
    EXPECT_STREQ(SongCatalogue::title(38), "终于等到你");
    EXPECT_STREQ(SongCatalogue::midiFileName(38), "099_zhong_yu_deng_dao_ni.mid");

    std::set<std::string> files;
    for (int n = 0; n < SongCatalogue::kSongCount; ++n) {
        EXPECT_GT(std::strlen(SongCatalogue::title(n)), 0u) << n;
        const std::string file = SongCatalogue::midiFileName(n);
        EXPECT_EQ(file.substr(file.size() - 4), ".mid") << n;
        files.insert(file);
    }
    EXPECT_EQ(files.size(), 39u) << "every song has its own file";
}

TEST(SongCatalogue, EntriesPastTheSongsAreEmptyAndOutOfRangeIsSafe) {
    EXPECT_STREQ(SongCatalogue::title(39), "");
    EXPECT_STREQ(SongCatalogue::title(-1), "");
    for (int n = 39; n < SongCatalogue::kFileTableCapacity; ++n) EXPECT_STREQ(SongCatalogue::midiFileName(n), "");
    EXPECT_STREQ(SongCatalogue::midiFileName(100), "");
    EXPECT_STREQ(SongCatalogue::midiFileName(-5), "");
}

TEST(SongCatalogue, LetterPicturesRunFromCToB) {
    const char* expected[] = {"pic_zimu_c.png", "pic_zimu_d.png", "pic_zimu_e.png", "pic_zimu_f.png",
                              "pic_zimu_g.png", "pic_zimu_a.png", "pic_zimu_b.png"};
    for (int i = 0; i < 7; ++i) EXPECT_STREQ(SongCatalogue::letterPicture(i), expected[i]);
    EXPECT_STREQ(SongCatalogue::letterPicture(7), "");
}

}  // namespace
