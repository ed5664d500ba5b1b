// The resources of this library are attached by qt_add_resources; a static library still needs
// one translation unit of its own.
namespace glimmercube::assets {
int anchor()
{
    return 0;
}
} // namespace glimmercube::assets
