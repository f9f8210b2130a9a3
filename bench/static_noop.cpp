// A C++ program that does nothing, linked as the small programs are (fully
// static): the floor of a start, for bench/startup.sh's doscmd /C cls.
int main() { return 0; }
