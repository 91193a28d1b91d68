/*
 * Builds notice objects, moving the strings, which are taken by value, through create and the
 * constructor into the const members.
 */
#include "ui/NoticeData.h"

#include <utility>

NoticeData::NoticeData(int id, std::string title, std::string desc, std::string banner, std::string link,
                       std::string btnStr)
    : id_(id),
      title_(std::move(title)),
      desc_(std::move(desc)),
      banner_(std::move(banner)),
      link_(std::move(link)),
      btnStr_(std::move(btnStr)) {}

NoticeData* NoticeData::create(int id, std::string title, std::string desc, std::string banner, std::string link,
                               std::string btnStr) {
    auto* notice = new NoticeData(id, std::move(title), std::move(desc), std::move(banner), std::move(link),
                                  std::move(btnStr));
    // Hands the creation reference to the autorelease pool; a caller that keeps the notice must
    // retain it.
    notice->autorelease();
    return notice;
}
