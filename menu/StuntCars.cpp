#include "menu/StuntCars.h"

#include "host/registry.h"

namespace vyk {

void StuntCars::OnCreated() {
    host::Ref<StuntCars> self(this);
    Listen(purchase, [self] { self->BuyCharacters(); });
}

void StuntCars::OnStart() {
    CarStats();
    ConfirmCharacter();
}

void StuntCars::CarStats() {
    if (!HasItem()) return;
    const Cars& car = stuntcar[size_t(index)];
    if (car.Playername) car.Playername->text = car.CarName;
    if (Pricetext) Pricetext->text = " " + std::to_string(car.price);
    if (speedtext) speedtext->text = " " + std::to_string(car.speed);
}

void StuntCars::ShowShortOfCash() {
    if (enoughcash) enoughcash->text = " " + std::to_string(ItemPrice(index));
}

void StuntCars::OnNext() {
    StoreSelection();
    if (stuntlevel) stuntlevel->SetActive(true);
    gameObject().SetActive(false);
}

void StuntCars::Back() {
    if (ModeSelection) ModeSelection->SetActive(true);
    gameObject().SetActive(false);
    if (carpanel) carpanel->SetActive(false);
}

}  // namespace vyk

VYK_REGISTER_AS(StuntCars, vyk::StuntCars, "StuntCars") {
    using T = vyk::StuntCars;
    vyk::DescribeCarousel(type);
    type.field("stuntcar", &T::stuntcar)
        .field("speedtext", &T::speedtext)
        .field("enoughcash", &T::enoughcash)
        .field("ModeSelection", &T::ModeSelection)
        .field("carpanel", &T::carpanel)
        .field("stuntlevel", &T::stuntlevel)
        .handler("BuyCharacters", &T::BuyCharacters)
        .handler("CarStats", &T::CarStats)
        .handler("OnNext", &T::OnNext)
        .handler("Back", &T::Back)
        .handler("OK", &T::OK);
}
