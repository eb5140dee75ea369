// A file that stands in src/model/ and calls into the top row through a
// declaration of its own, which no include shows. The layering test reads
// its object beside the program's and must name the call.
struct LinkAccess;
LinkAccess& Link();

void PlantedUpwardCall() { Link(); }
