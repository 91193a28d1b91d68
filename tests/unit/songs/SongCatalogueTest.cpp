/*
 * Pins what the song catalogue answers by index: the built-in titles and file names, the empty
 * strings outside the list, the imported songs that follow index 38, and the seven letter
 * pictures. The import test reaches the catalogue only through the disk: it writes
 * songs/library.json below the writable path, queries, deletes the directory and queries again.
 * Nothing tells the catalogue to reload in between, so its counts have to follow the file on their
 * own.
 */
#include "songs/SongCatalogue.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "engine/platform/FileUtils.h"

namespace {

TEST(SongCatalogue, OffersThirtyNineSongsWithTheirFilesAsListed) {
    // The whole list, in order. The file names are what the package ships and
    // what the stored best records are keyed by: a renamed file would lose a
    // player's records, so each one is pinned here.
    const struct {
        const char* title;
        const char* file;
    } songs[] = {
        {"小星星", "001_little_star.mid"},
        {"两只老虎", "002_two_tigers.mid"},
        {"玛丽有只小羔羊", "ma_li_you_zhi_xiao_gao_yang.mid"},
        {"粉刷匠", "004_fen_shua_jiang.mid"},
        {"洋娃娃与小熊跳舞", "005_yang_wa_wa_yu_xiao_xiong_tiao_wu.mid"},
        {"康定情歌", "007_kang_ding_qing_ge.mid"},
        {"雪绒花", "010_xue_rong_hua.mid"},
        {"新年好", "012_xin_nian_hao.mid"},
        {"上学歌", "013_shang_xue_ge.mid"},
        {"数鸭子", "014_shu_ya_zi.mid"},
        {"小兔子乖乖", "015_xiao_tu_zi_guai_guai.mid"},
        {"生日歌", "016_sheng_ri_ge.mid"},
        {"蜗牛与黄鹂", "017_wo_niu_yu_huang_li_niao.mid"},
        {"小燕子", "018_xiao_yan_zi.mid"},
        {"拔萝卜", "019_ba_luo_bo.mid"},
        {"读书郎", "020_du_shu_lang.mid"},
        {"蓝精灵之歌", "027_lan_jing_ling_zhi_ge.mid"},
        {"邋遢大王", "028_la_ta_da_wang.mid"},
        {"在那遥远的地方", "031_zai_na_yao_yuan_de_di_fang.mid"},
        {"保卫黄河", "034_bao_wei_huang_he.mid"},
        {"我是一个兵", "038_wo_shi_yi_ge_bing.mid"},
        {"Only time", "041_only_time.mid"},
        {"铃儿响叮当", "050_ling_er_xiang_ding_dang.mid"},
        {"Big big world", "052_big_big_world.mid"},
        {"我心永恒", "058_my_heart_will_go_on.mid"},
        {"虫儿飞", "061_chong_er_fei.mid"},
        {"克莱门第小奏夜曲", "071_ke_lai_men_di_xiao_zou_ming_qu.mid"},
        {"爱的罗曼斯", "072_ai_de_luo_man_shi.mid"},
        {"欢乐颂", "073_huan_le_song.mid"},
        {"肖邦小狗圆舞曲", "076_xiao_bang_xiao_gou_yuan_wu_qu.mid"},
        {"同桌的你", "081_tong_zhuo_de_ni.mid"},
        {"甜蜜蜜", "082_tian_mi_mi.mid"},
        {"滚滚红尘", "083_gun_gun_hong_cheng.mid"},
        {"童年", "088_tong_nian.mid"},
        {"莫斯科郊外的晚上", "006_mo_si_ke_jiao_wai_de_wan_shang.mid"},
        {"舒伯特小夜曲", "078_shu_bo_te_xiao_ye_qu.mid"},
        {"千千阙歌", "086_qian_qian_que_ge.mid"},
        {"约定", "090_yue_ding.mid"},
        {"终于等到你", "099_zhong_yu_deng_dao_ni.mid"},
    };
    // An assert rather than an expect: with a different count the index-by-index comparison below
    // would only add noise.
    ASSERT_EQ(SongCatalogue::kSongCount, 39);
    for (int n = 0; n < 39; ++n) {
        EXPECT_STREQ(SongCatalogue::title(n), songs[n].title) << n;
        EXPECT_STREQ(SongCatalogue::midiFileName(n), songs[n].file) << n;
    }

    // A set drops repeats, so two songs sharing one file would leave 38 names.
    std::set<std::string> files;
    for (int n = 0; n < SongCatalogue::kSongCount; ++n) {
        files.insert(SongCatalogue::midiFileName(n));
    }
    EXPECT_EQ(files.size(), 39u) << "every song has its own file";
}

TEST(SongCatalogue, EntriesPastTheSongsAreEmptyAndOutOfRangeIsSafe) {
    // Index 39 is the first one past the built-in songs. The answer must be an empty string and
    // not null, since EXPECT_STREQ tells the two apart.
    EXPECT_STREQ(SongCatalogue::title(39), "");
    EXPECT_STREQ(SongCatalogue::title(-1), "");
    for (int n = 39; n < SongCatalogue::kFileTableCapacity; ++n) EXPECT_STREQ(SongCatalogue::midiFileName(n), "");
    // Holds only while nothing is imported: with the seventy songs of the next test, index 100
    // would be 61.mid (100 - 39).
    EXPECT_STREQ(SongCatalogue::midiFileName(100), "");
    EXPECT_STREQ(SongCatalogue::midiFileName(-5), "");
}

TEST(SongCatalogue, ImportedSongsFollowTheBuiltInOnesAndGrowTheFileTablePastItsCapacity) {
    // Seventy imported songs in the library's index, written as an import
    // leaves it.
    const std::string dir = engine::FileUtils::getInstance()->getWritablePath() + "songs/";
    // Leftovers of an earlier run would change the counts, so the directory starts empty.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::string index = "{\"songs\":[";
    for (int i = 0; i < 70; ++i) {
        if (i > 0) index += ",";
        // The md5 is just the song's number, enough to make each entry distinct; it is not a
        // digest of any file.
        index += "{\"title\":\"Song " + std::to_string(i) + "\",\"md5\":\"" + std::to_string(i) +
                 "\",\"file\":\"" + std::to_string(i) + ".mid\",\"notes\":8}";
    }
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // index before the first query reads it.
    std::ofstream(dir + "library.json") << index << "]}";

    // 39 built-in songs plus 70 imported ones, so the last valid index is 108.
    EXPECT_EQ(SongCatalogue::songCount(), 109);
    EXPECT_EQ(SongCatalogue::fileTableSize(), 109);
    EXPECT_FALSE(SongCatalogue::isImported(38));
    EXPECT_TRUE(SongCatalogue::isImported(39));
    EXPECT_FALSE(SongCatalogue::isImported(109));
    EXPECT_STREQ(SongCatalogue::title(38), "终于等到你");
    EXPECT_STREQ(SongCatalogue::title(39), "Song 0");
    EXPECT_STREQ(SongCatalogue::midiFileName(39), "0.mid");
    EXPECT_STREQ(SongCatalogue::midiFileName(108), "69.mid");
    EXPECT_STREQ(SongCatalogue::midiFileName(109), "");
    // Index 40 is the second import (40 - 39 = 1). Past the end the path is empty, not the bare
    // directory.
    EXPECT_EQ(SongCatalogue::midiFilePath(40), dir + "1.mid");
    EXPECT_EQ(SongCatalogue::midiFilePath(109), "");

    // Also keeps the imported songs out of tests that run later in the same writable path.
    std::filesystem::remove_all(dir);
    EXPECT_EQ(SongCatalogue::songCount(), 39) << "the catalogue follows the index";
    EXPECT_EQ(SongCatalogue::fileTableSize(), SongCatalogue::kFileTableCapacity);
}

TEST(SongCatalogue, LetterPicturesRunFromCToB) {
    const char* expected[] = {"pic_zimu_c.png", "pic_zimu_d.png", "pic_zimu_e.png", "pic_zimu_f.png",
                              "pic_zimu_g.png", "pic_zimu_a.png", "pic_zimu_b.png"};
    for (int i = 0; i < 7; ++i) EXPECT_STREQ(SongCatalogue::letterPicture(i), expected[i]);
    // One past B gives an empty name; the letters don't wrap round to C.
    EXPECT_STREQ(SongCatalogue::letterPicture(7), "");
}

}  // namespace
