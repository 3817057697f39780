/* Calls helper, defined in util.c, and the C library's puts. */
int main(void)
{
	helper(1);
	puts("x");
	return 0;
}
