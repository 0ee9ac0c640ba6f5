/*
 * Tests the product codes, the use rules for the tray and trash bin, and the money popup that a
 * TCItemBonus shows over a client's part. A product code is four digits, and single products
 * combine into one double code only for a waiting client who wants it. The fixture's "cash" effect
 * starts a timer for each money message; on_chain's timer also sets an effect offset, which lets a
 * chain's money be told apart from plain money. AddClient makes a FakeClient whose client_money
 * part sits at (4, -30) with scale point x 7.
 */
#include <gtest/gtest.h>

#include "ServeFixtures.h"
#include "game/sim/Products.h"
#include "game/sim/TCItemBonus.h"
#include "game/sim/TCItemPart.h"
#include "game/sim/TCTray.h"

namespace {

using namespace simtest;

class ServeItems : public ItemWorld {
protected:
    std::string Effects() const override
    {
        // Every money event shows the text at once; a chain's also moves it, to be told apart.
        return "<effects><effect name='cash'><timers><timer name='show' type='usual' ftime='1' direction='forward'>"
               "<control id='1' type='point' starttime='0' function='EffectItemShow' active='1'/></timer>"
               "<timer name='chain' type='usual' ftime='1' direction='forward'>"
               "<control id='2' type='point' starttime='0' function='EffectItemShow' active='1'/>"
               "<control id='3' type='point' starttime='0' function='EffectSetCashPenaltyOffset' active='1'/></timer></timers>"
               "<messages><message name='on_cash' timer_id='show' command='start'/>"
               "<message name='on_chain' timer_id='chain' command='start'/>"
               "<message name='on_penalty' timer_id='show' command='start'/></messages></effect></effects>";
    }
    // The client is added to the item list, so order lookups and popups can find it.
    FakeClient* AddClient(const std::string& name, const std::string& wanted, bool waiting = true)
    {
        auto* client = static_cast<FakeClient*>(
            AddObject(std::make_unique<FakeClient>(), "<object name='" + name + "'><part name='client_money' offs_x='4' offs_y='-30' scale_point_x='7'/></object>"));
        client->wanted = wanted;
        client->waiting = waiting;
        return client;
    }
};

TEST_F(ServeItems, ProductCodesJoinOnlyAsSingleProductsAndOnlyForAWaitingClient)
{
    struct Row {
        const char *a, *b, *combined;
    };
    // Order does not matter ("0200" + "0100" gives "0102"). An empty code or "0000" gives back the
    // other one, and a code that is already double joins nothing.
    const Row rows[] = {
        {"0100", "0200", "0102"}, {"0200", "0100", "0102"}, {"", "0300", "0300"},
        {"0000", "0100", "0100"}, {"0102", "0300", ""},     {"0100", "0000", "0100"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(CombineProducts(row.a, row.b), row.combined) << row.a << " + " << row.b;
    // A code that is not four digits joins nothing and logs the warning checked below.
    EXPECT_EQ(CombineProducts("01", "0300"), "");
    // In these rows the first code must be a double, and the second a double or empty.
    const Row pairs[] = {{"", "0102", "no"}, {"0102", "0304", "yes"}, {"0102", "0300", "no"}, {"0100", "0304", "no"},
                         {"0102", "", "yes"}};
    for (const Row& row : pairs)
        EXPECT_EQ(IsDoubleProductPair(row.a, row.b) ? "yes" : "no", std::string(row.combined)) << row.a << " + " << row.b;
    EXPECT_NE(log_.Text().find("WARNING: Product code '01' is not four digits"), std::string::npos);

    // Joining needs a client in the list who is waiting and wants the joined code.
    EXPECT_EQ(JoinForClient("0100", "0200"), "") << "nobody wants coffee with cake";
    AddClient("client01", "0102", false);
    EXPECT_EQ(JoinForClient("0100", "0200"), "") << "a client that is not waiting wants nothing";
    AddClient("client02", "0102");
    EXPECT_TRUE(IsProductWanted("0102"));
    EXPECT_EQ(JoinForClient("0200", "0100"), "0102");
    // Empty, "0000", non-product, already double and short codes all join nothing.
    for (const char* held : {"", "0000", "wash", "0102", "01"})
        EXPECT_EQ(JoinForClient(held, "0100"), "") << held;
}

TEST_F(ServeItems, OnlyTheLevelsBossUsesTheTrayAndAnythingNamedBossTheTrash)
{
    Trace trace;
    // The constructor makes this the tutorial port and the destructor clears it, so rules applied
    // during the test land in trace.
    RecordingTutorial tutorial(trace);
    TCItem* tray = AddObject(std::make_unique<TCTray>(), "<object name='tray' thing='0300'/>");
    TCItem* trash = AddObject(std::make_unique<TCTrash>(), "<object name='trash_bin'/>");
    TCItem* boss = AddObject(std::make_unique<TCItem>(), "<object name='boss'/>");
    TCItem* client = AddObject(std::make_unique<TCItem>(), "<object name='client01'/>");
    // Named boss but never added to the item list: the tray refuses it, the trash bin does not.
    TCItem otherBoss;
    pugi::xml_document node;
    node.load_string("<object name='boss'/>");
    otherBoss.LoadFromXml(node.first_child());
    EXPECT_EQ(tray->GetThing(), "0300");

    struct Row {
        TCItem* user;
        bool tray, trash;
    };
    for (const Row& row : {Row{boss, true, true}, Row{&otherBoss, false, true}, Row{client, false, false}}) {
        EXPECT_EQ(tray->OnUse(row.user, true), row.tray) << row.user->GetName();
        EXPECT_EQ(trash->OnUse(row.user, true), row.trash) << row.user->GetName();
    }
    EXPECT_TRUE(trace.empty());
    // A real use returns false yet marks the item in use; only the tray applies tutorial rule 5.
    EXPECT_FALSE(tray->OnUse(boss, false)) << "a use is never an exchange";
    EXPECT_TRUE(static_cast<TCTray*>(tray)->IsInUse());
    EXPECT_EQ(trace, Trace{"tutorial 5"});
    EXPECT_FALSE(trash->OnUse(boss, false));
    EXPECT_TRUE(static_cast<TCTrash*>(trash)->IsInUse());
    EXPECT_EQ(trace, Trace{"tutorial 5"}) << "only the tray teaches";
}

TEST_F(ServeItems, AMoneyPopupTakesTheFirstHiddenTextOverTheTargetsPart)
{
    auto* bonus = static_cast<TCItemBonus*>(AddObject(
        std::make_unique<TCItemBonus>(),
        "<object name='bonus' pos_x='10' pos_y='10'><part name='cash' effect='cash'/><part name='cash' effect='cash'/></object>"));
    FakeClient* client = AddClient("client01", "");
    client->SetPosition({100, 200});
    bonus->SetActive(true);
    const TCItemPart* first = bonus->FindPart("cash", 0);
    const TCItemPart* second = bonus->FindPart("cash", 1);
    EXPECT_FALSE(first->IsDrawable());
    EXPECT_EQ(first->GetText(), L"$");

    // An amount of 0 or a part the client lacks shows nothing.
    ShowMoneyPopup(client, "client_money", 0);
    ShowMoneyPopup(client, "no_such_part", 5);
    EXPECT_FALSE(first->IsDrawable()) << "nothing for 0 or a missing part";

    ShowMoneyPopup(client, "client_money", 5);
    ASSERT_TRUE(first->IsDrawable());
    EXPECT_EQ(first->GetText(), L"+$5");
    // The client's (100, 200) plus the part's (4, -30) gives (104, 170).
    EXPECT_EQ(bonus->GetScreenPoint(first->GetOffset()), Nubra::Point(104, 170));
    EXPECT_EQ(first->GetScalePoint(), Nubra::Point(7, 0));

    // The first text is still showing, so the second hidden one is used. Because the amount is
    // negative, the chain flag adds no effect offset.
    ShowMoneyPopup(client, "client_money", -5, true);
    EXPECT_TRUE(second->IsDrawable());
    EXPECT_EQ(second->GetText(), L"-$5");
    EXPECT_EQ(second->GetEffectOffset(), Nubra::Point()) << "money lost is no chain's";
    EXPECT_EQ(first->GetText(), L"+$5") << "the showing text is left alone";
    EXPECT_EQ(first->GetEffectOffset(), Nubra::Point());
}

TEST_F(ServeItems, MoneyEarnedWithinAChainTellsTheTextsEffect)
{
    auto* bonus = static_cast<TCItemBonus*>(
        AddObject(std::make_unique<TCItemBonus>(), "<object name='bonus'><part name='cash' effect='cash'/></object>"));
    bonus->SetActive(true);
    ShowMoneyPopup(AddClient("client01", ""), "client_money", 5, true);
    const TCItemPart* text = bonus->FindPart("cash", 0);
    EXPECT_TRUE(text->IsDrawable());
    // A positive amount within a chain runs on_chain, whose offset control moves the text to (0,
    // 50).
    EXPECT_EQ(text->GetEffectOffset(), Nubra::Point(0, 50));
}

} // namespace
