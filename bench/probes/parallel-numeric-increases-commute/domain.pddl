(define (domain commute)
  (:requirements :fluents :disjunctive-preconditions)
  (:predicates (daylight) (seen) (a-done) (b-done) (c-done))
  (:functions (x) (y))
  (:action look
    :parameters ()
    :precondition (or (daylight) (>= (x) 20))
    :effect (seen))
  (:action inc-a
    :parameters ()
    :precondition (and)
    :effect (and (a-done) (increase (x) 1)))
  (:action inc-b
    :parameters ()
    :precondition (and)
    :effect (and (b-done) (decrease (x) 2)))
  (:action inc-y
    :parameters ()
    :precondition (and)
    :effect (and (c-done) (increase (y) 2))))
