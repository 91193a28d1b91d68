#pragma once
// One notice of the notice board: an id, a title, a description, the banner
// picture's attachment id, the link to open and the action button's text
// (empty: no button). Immutable; reference counted like every engine object.

#include <string>

#include "engine/base/Ref.h"

class NoticeData : public engine::Ref {
public:
    // The new object holds one reference, owned by the caller.
    NoticeData(int id, std::string title, std::string desc, std::string banner, std::string link,
               std::string btnStr);
    // The same, autoreleased.
    static NoticeData* create(int id, std::string title, std::string desc, std::string banner, std::string link,
                              std::string btnStr);

    int getId() const { return id_; }
    std::string getTitle() const { return title_; }
    std::string getDesc() const { return desc_; }
    std::string getBanner() const { return banner_; }
    std::string getLink() const { return link_; }
    std::string getBtnStr() const { return btnStr_; }

private:
    const int id_;
    const std::string title_;
    const std::string desc_;
    const std::string banner_;
    const std::string link_;
    const std::string btnStr_;
};
