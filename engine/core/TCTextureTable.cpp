/*
 * Maps texture ids from configuration to image descriptors whose picture is loaded on first use
 * and released when the last user lets go. A TCImageDesc counts locks and calls its loader when
 * the count rises from zero. A TCImageRef points at one desc and holds at most one of those
 * counts, taken by Lock or GetImage and given back by Unlock or Reset. FindTexture goes through
 * the global table and gives an empty ref when none is set.
 */
#include "engine/core/TCTextureTable.h"

#include "engine/core/ContentFaults.h"
#include "engine/core/Log.h"
#include "engine/core/XmlHelpers.h"
#include "framework/app/NubraAppBase.h"
#include "framework/data/PakFile.h"
#include "framework/graphics/MemoryImage.h"

TCTextureTable* gTextureTable = nullptr;

Nubra::SharedImageRef LoadSharedImage(const std::string& file)
{
    // With no application object there is nothing to load from, so the result is an empty ref.
    if (!Nubra::gNubraAppBase)
        return {};
    return Nubra::gNubraAppBase->GetSharedImage(file, "", nullptr);
}

void TCImageDesc::AddRef()
{
    // The loader runs under the desc's mutex, so concurrent first locks load the file once.
    std::lock_guard lock(mutex_);
    if (count_++ == 0)
        image_ = loader_(file_);
}

void TCImageDesc::Release()
{
    // An unmatched Release is ignored and never drives the count below zero.
    std::lock_guard lock(mutex_);
    if (count_ > 0 && --count_ == 0)
        image_.Release();
}

Nubra::MemoryImage* TCImageDesc::GetImage() const
{
    std::lock_guard lock(mutex_);
    return image_;
}

int32_t TCImageDesc::GetRefCount() const
{
    std::lock_guard lock(mutex_);
    return count_;
}

Nubra::Rect TCImageDesc::GetRect() const
{
    const Nubra::MemoryImage* image = GetImage();
    if (!image) {
        WriteLog("WARNING: Trying to call TCImageDesc::GetRect() with empty image. File: '%s'", file_.c_str());
        return {};
    }
    return {0, 0, image->GetWidth(), image->GetHeight()};
}

TCImageRef::TCImageRef(const TCImageRef& other) : desc_(other.desc_)
{
    // A copy takes its own count only when the source is locked, so each locked ref owns exactly
    // one count.
    if (other.locked_)
        Lock();
}

TCImageRef& TCImageRef::operator=(const TCImageRef& other)
{
    // Without this check, Unlock would also clear other.locked_ and the ref would end up unlocked.
    if (this == &other)
        return *this;
    Unlock();
    desc_ = other.desc_;
    if (other.locked_)
        Lock();
    return *this;
}

void TCImageRef::Lock()
{
    if (locked_ || !desc_)
        return;
    locked_ = true;
    desc_->AddRef();
}

void TCImageRef::Unlock()
{
    if (!locked_)
        return;
    locked_ = false;
    desc_->Release();
}

Nubra::MemoryImage* TCImageRef::GetImage()
{
    // Reading the image locks the ref, so the picture stays loaded until Unlock or Reset.
    Lock();
    return desc_ ? desc_->GetImage() : nullptr;
}

void TCImageRef::Reset()
{
    Unlock();
    desc_ = nullptr;
}

void TCTextureTable::Load(pugi::xml_node root)
{
    // Only direct children: control textures nested deeper use the same tag.
    ForEachNode(root, "texture", [this](pugi::xml_node node) {
        std::string id, file;
        XmlGetString(node, "id", id);
        XmlGetString(node, "file", file);
        // The file is only probed for opening here; the picture itself waits for the first lock. A
        // file that cannot be opened goes to WarnOptionalFile and its id is left out, so Find
        // gives an empty ref.
        if (Nubra::PFILE* probe = Nubra::PakFileOpen(file.c_str(), "r")) {
            Nubra::PakFileClose(probe);
            Add(id, file);
        } else {
            WarnOptionalFile(file, WhyUnusable(file, "a picture"));
        }
        return true;
    });
}

bool TCTextureTable::Add(const std::string& id, const std::string& file)
{
    // A duplicate id keeps its first file and returns false.
    return descs_.try_emplace(id, file, loader_).second;
}

TCImageRef TCTextureTable::Find(const std::string& id)
{
    auto found = descs_.find(id);
    // The ref points at the stored desc, so it depends on that entry staying in descs_.
    return found == descs_.end() ? TCImageRef() : TCImageRef(&found->second);
}

TCImageRef FindTexture(const std::string& id) { return gTextureTable ? gTextureTable->Find(id) : TCImageRef(); }
