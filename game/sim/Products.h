#pragma once
#include <functional>
#include <set>
#include <string>

class TCItem;

// A product code is four decimal digits: the number of one product, then of a second one or
// "00". "" and "0000" hold nothing; anything else that is not four digits is malformed.
bool IsProductCode(const std::string& code);
bool IsEmptyProduct(const std::string& code);
// One product, no second.
bool IsSingleProduct(const std::string& code);

// Both codes carry a second product, as the helper has it: false when a is empty, true when
// neither a nor b has "00" as its third and fourth characters. Two such codes never join.
bool IsDoubleProductPair(const std::string& a, const std::string& b);

// The other code when one holds nothing; two single products as one code, the smaller number
// first. Anything else cannot be joined: empty, with a warning for a malformed code.
std::string CombineProducts(const std::string& a, const std::string& b);

// Some client waiting in the cafe would take it.
bool IsProductWanted(const std::string& product);

// Two single products join only into a code a waiting client wants; empty otherwise.
std::string JoinForClient(const std::string& held, const std::string& product);

// The first of the orders that nothing taking part in the level makes (a worker's product, a
// machine's thing), each half of a two-product code on its own; empty when every one is made.
std::string FirstUnmadeOrder(const std::set<std::string>& orders, const std::function<bool(const TCItem&)>& takesPart);
