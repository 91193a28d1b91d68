/*
 * Turns a song number into a title, a MIDI file name or a path by joining a fixed table with the
 * list held by the shared SongLibrary. Numbers below kSongCount are answered from the table;
 * higher ones go through importedSong, which subtracts kSongCount and looks the rest up in the
 * library. Nothing is cached here, so a change to the library shows at the next call. Numbers that
 * belong to no song give empty text instead of an error.
 */
#include "songs/SongCatalogue.h"

#include <algorithm>

#include "engine/platform/FileUtils.h"
#include "songs/SongLibrary.h"

namespace SongCatalogue {
namespace {

// A row's position in the table is its song number, so moving a row renumbers songs. The array is
// sized by kSongCount: a row too many does not compile, while one too few compiles and leaves null
// pointers in the last entry.
struct Song {
    const char* title;
    const char* file;
};

// Song 2's file has no number prefix and song 34's prefix is out of order;
// both are used as they stand (best-record keys are built from them).
constexpr Song kSongs[kSongCount] = {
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

constexpr const char* kLetters[kLetterCount] = {
    "pic_zimu_c.png", "pic_zimu_d.png", "pic_zimu_e.png", "pic_zimu_f.png",
    "pic_zimu_g.png", "pic_zimu_a.png", "pic_zimu_b.png",
};

}  // namespace

namespace {

// Imported song n with its library (one look at the library's index), or null
// when n is no imported song.
const ImportedSong* importedSong(int n, const SongLibrary*& library) {
    // `library` is set even when null is returned. With 39 built-in songs, n = 41 gives index 2,
    // which needs at least three imports; the negative test comes first because the cast would
    // turn -1 into a huge number.
    library = &SongLibrary::shared();
    const int index = n - kSongCount;
    if (index < 0 || static_cast<size_t>(index) >= library->songs().size()) return nullptr;
    return &library->songs()[static_cast<size_t>(index)];
}

const ImportedSong* importedSong(int n) {
    const SongLibrary* library = nullptr;
    return importedSong(n, library);
}

}  // namespace

int songCount() { return kSongCount + static_cast<int>(SongLibrary::shared().songs().size()); }

// With 10 imports there are 49 songs and the table keeps 100 entries; with 70 there are 109 songs
// and it grows to 109.
int fileTableSize() { return std::max(songCount(), kFileTableCapacity); }

bool isImported(int n) { return importedSong(n) != nullptr; }

// For an imported song the pointer leads into the library's own string. A later catalogue call can
// make shared() reload the list and end that string, so copy the text if it must outlast the next
// call.
const char* title(int n) {
    if (n >= 0 && n < kSongCount) return kSongs[n].title;
    const ImportedSong* song = importedSong(n);
    return song != nullptr ? song->title.c_str() : "";
}

const char* midiFileName(int n) {
    if (n >= 0 && n < kSongCount) return kSongs[n].file;
    const ImportedSong* song = importedSong(n);
    return song != nullptr ? song->file.c_str() : "";
}

std::string midiFilePath(int n) {
    if (n >= 0 && n < kSongCount) return engine::FileUtils::getInstance()->fullPathForFilename(kSongs[n].file);
    const SongLibrary* library = nullptr;
    // The song and its library come from a single shared() call. Asking shared() again for the
    // path could reload the list and leave `song` dangling.
    const ImportedSong* song = importedSong(n, library);
    return song != nullptr ? library->pathOf(song->file) : std::string();
}

const char* letterPicture(int i) { return (i >= 0 && i < kLetterCount) ? kLetters[i] : ""; }

}  // namespace SongCatalogue
